// The interactive edition's entries of the Dorvel order interface: the order
// of the current project written into a folder the user picks, and the
// interface's settings.

import { readDrvConfig } from "qrc:/js/opt/erp/dorvel_config.js";
import type { DrvConfig } from "qrc:/js/opt/erp/dorvel_config.js";
import { createDrvExport } from "qrc:/js/opt/erp/dorvel_lib.js";
import { createLabelRow, createLineEditRow, createSpinBoxRow } from "qrc:/js/lib/gui_form_widget.js";
import { getDirectoryPath, showFormWidget } from "qrc:/js/lib/gui_utils.js";
import { projectName } from "qrc:/js/lib/graph_utils.js";
import { createUpdatedTable } from "qrc:/js/lib/settings_table.js";
import { setInternalTable } from "qrc:/js/lib/table_utils.js";
import { assert, cleanFileName, isNumber, isString, readSetting, writeSetting } from "qrc:/js/lib/utils.js";

const customerIdKey = "drv_erp_interface_last_customer_id";
const aliasNameKey = "drv_erp_interface_last_customer_alias_name";
const exportPathKey = "drv_export_path";
const maxCustomerNumber = 2147483647;

function twoDigits(value: number): string {
    return (value < 10 ? "0" : "") + value;
}

// Hours, minutes and seconds of the local time.
function localTimeText(now: Date): string {
    return [now.getHours(), now.getMinutes(), now.getSeconds()].map(twoDigits).join("_");
}

// Today's date in UTC.
function utcDateText(now: Date): string {
    return [String(now.getUTCFullYear()), twoDigits(now.getUTCMonth() + 1), twoDigits(now.getUTCDate())].join("-");
}

function writeInto(dir: string, fileName: string, data: ArrayBuffer): void {
    const path = dir + "/" + cleanFileName(fileName);
    if (!kelo.io.fs.writeFile(path, data)) {
        kelo.util.error("run(): Cannot write " + path);
    }
}

export function run(): void {
    const config = readDrvConfig();
    const override =
        config.guiExportSettings === undefined ? undefined : config.guiExportSettings.customerNumberOverride;
    const customerRow =
        override !== undefined
            ? createLabelRow("customerNumber", kelo.util.translate("CustomerNumber"), String(override))
            : createSpinBoxRow({
                  key: "customerNumber",
                  name: kelo.util.translate("CustomerNumber"),
                  min: 0,
                  max: maxCustomerNumber,
                  decimals: 0,
                  initialValue: readSetting(customerIdKey, 0, isNumber),
              });
    const values = showFormWidget([
        customerRow,
        createLineEditRow("aliasName", kelo.util.translate("AliasName"), readSetting(aliasNameKey, "", isString)),
    ]);
    if (values === undefined) {
        return;
    }
    const customerNumber = override !== undefined ? override : values["customerNumber"];
    const aliasName = values["aliasName"];
    if (!isNumber(customerNumber) || !isString(aliasName)) {
        return kelo.throwError("run(): Return value invalid");
    }
    writeSetting(customerIdKey, customerNumber);
    writeSetting(aliasNameKey, aliasName);
    const dir = getDirectoryPath(kelo.util.translate("erp_export"), readSetting(exportPathKey, "", isString));
    if (dir === undefined) {
        return;
    }
    writeSetting(exportPathKey, dir);
    const now = new Date();
    const orderNumber = aliasName.substring(0, 19) + "_" + localTimeText(now);
    const name = projectName();
    // The order names its files by the prefix: cleaned here, once, so that the
    // names in the order are the names of the files written beside it.
    const prefix = cleanFileName(
        "gui_" + customerNumber + "_" + orderNumber + "_" + (name === "" ? kelo.graph.currentUuid() : name));
    const result = createDrvExport(prefix, {
        orderDataBase: { date: utcDateText(now), comment: "", orderNumber: orderNumber },
        customer: { customerNumber: customerNumber },
        billingAddress: { tag: "drvGuiAddress", customerAliasName: aliasName },
    });
    for (const resource of result.resources) {
        writeInto(dir, resource.fileName, resource.fileContent);
    }
    writeInto(dir, prefix + ".xml", result.xml);
}

export function editDorvelConfig(): void {
    assert(kelo.tables.permissions()["write"] === true, "Pre-condition violated");
    const config = readDrvConfig();
    const current =
        config.guiExportSettings === undefined || config.guiExportSettings.customerNumberOverride === undefined
            ? -1
            : config.guiExportSettings.customerNumberOverride;
    const values = showFormWidget([
        createSpinBoxRow({
            key: "customerNumberOverride",
            name: kelo.util.translate("CustomerNumberOverride"),
            min: -1,
            max: maxCustomerNumber,
            decimals: 0,
            initialValue: current,
        }),
    ]);
    if (values === undefined) {
        return;
    }
    const value = values["customerNumberOverride"];
    if (!isNumber(value)) {
        return kelo.throwError("editDorvelConfig(): Return value invalid");
    }
    const updated: DrvConfig = value < 0 ? {} : { guiExportSettings: { customerNumberOverride: value } };
    setInternalTable("setting", createUpdatedTable("thirdPartyErpInterfaceConfig", JSON.stringify(updated)));
    kelo.tables.commit();
}
