// Declarations of script_args.js for the TypeScript modules.

export interface ProjectConfig {
    id?: string;
}

export interface ErpExportConfig {
    serverUrl?: string;
    filePath?: string;
    articleNameMaxLength?: number;
}

export interface ScriptArgs {
    projectConfig: ProjectConfig;
    erpExportConfig: ErpExportConfig;
    lumboInputDirs: string[];
}

export declare function getScriptArg<K extends keyof ScriptArgs>(key: K): ScriptArgs[K] | undefined;
