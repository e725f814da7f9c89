// The web shop's entry for a placed order: the order file and its resources
// in Base64, for the shop to hand on to the ERP system.

import { createDrvExport, isDrvOrderDataInput } from "qrc:/js/opt/erp/dorvel_lib.js";

export interface DrvShopResource {
    fileName: string;
    base64Content: string;
}

export interface DrvShopExport {
    base64Xml: string;
    resources: DrvShopResource[];
}

function base64(data: ArrayBuffer): string {
    return kelo.util.arrayBufferToString(kelo.util.toBase64(data));
}

export function run(orderDataInput: unknown): DrvShopExport {
    if (!isDrvOrderDataInput(orderDataInput)) {
        return kelo.throwError("run(): Order data input invalid: " + JSON.stringify(orderDataInput));
    }
    const result = createDrvExport("shop_order_" + orderDataInput.orderDataBase.orderNumber, orderDataInput);
    return {
        base64Xml: base64(result.xml),
        resources: result.resources.map((resource) => ({
            fileName: resource.fileName,
            base64Content: base64(resource.fileContent),
        })),
    };
}
