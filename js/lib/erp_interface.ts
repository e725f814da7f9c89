// Version of the interface towards ERP systems.

export type ErpInterfaceVersion = "v0" | "v1";

export const currentErpInterfaceVersion: ErpInterfaceVersion = "v1";

export function isErpInterfaceVersion(value: unknown): value is ErpInterfaceVersion {
    return value === "v0" || value === "v1";
}
