// The order file of the Dorvel ERP system: the current project as one XML
// order with the project's drawings, models and attachments beside it. The
// receiving system reads Latin-1 without line breaks; element order matters.

import { computeNodeTimes } from "qrc:/js/src/export_calc_times.js";
import { articleSellingPriceWithSemimanufacturedShare } from "qrc:/js/src/export_calc_costs.js";
import { createCalcCache } from "qrc:/js/src/export_calc_cache.js";
import type { CalcCache } from "qrc:/js/src/export_calc_cache.js";
import { defaultSceneForVertex, sheetIdForVertex } from "qrc:/js/lib/node_utils.js";
import { getArticleSignatureVertex, getArticleUserData } from "qrc:/js/lib/workstep_util.js";
import { isComponentArticle, isJoiningArticle } from "qrc:/js/lib/graph_utils.js";
import { getNodeUserDataEntry, isCompatibleToNodeUserDataEntry } from "qrc:/js/lib/userdata_utils.js";
import { getTable } from "qrc:/js/lib/table_utils.js";
import type { Attachment } from "qrc:/js/lib/generated/typeguard.js";

export interface DrvOrderDataBase {
    date: string;
    comment: string;
    orderNumber: string;
}

export interface DrvCustomer {
    customerNumber: number;
    ustid?: string;
    phone?: string;
    email?: string;
}

export interface DrvAddressMembers {
    title: string;
    company: string;
    genericLine0: string;
    genericLine1: string;
    street: string;
    zipCode: string;
    city: string;
    countryCode: string;
}

export interface DrvRegularAddress extends DrvAddressMembers {
    tag: "drvRegularAddress";
}

export interface DrvGuiAddress {
    tag: "drvGuiAddress";
    customerAliasName: string;
}

export interface DrvOrderDataInput {
    orderDataBase: DrvOrderDataBase;
    customer?: DrvCustomer;
    billingAddress?: DrvRegularAddress | DrvGuiAddress;
    shippingAddress?: DrvAddressMembers;
}

export interface DrvResource {
    fileName: string;
    fileContent: ArrayBuffer;
}

export interface DrvExport {
    xml: ArrayBuffer;
    resources: DrvResource[];
}

// An element: its text, or its child elements in order.
export interface DrvElement {
    name: string;
    content: string | DrvElement[];
}

const addressMembers: readonly [keyof DrvAddressMembers, string][] = [
    ["title", "Anrede"],
    ["company", "Firma"],
    ["genericLine0", "Name1"],
    ["genericLine1", "Name2"],
    ["street", "Strasse"],
    ["zipCode", "PLZ"],
    ["city", "Ort"],
    ["countryCode", "Land"],
];

const pdfFlags = ["WarenbegleitscheinFlag", "BestellwesenFlag", "LaufkartenDruckFlag", "EMailSendenFlag", "WerkstattFlag"];

function text(name: string, value: string): DrvElement {
    return { name: name, content: value };
}

function num(name: string, value: number, decimals: number): DrvElement {
    return { name: name, content: value.toFixed(decimals) };
}

function group(name: string, children: (DrvElement | undefined)[]): DrvElement {
    return { name: name, content: children.filter((child): child is DrvElement => child !== undefined) };
}

function optionalText(name: string, value: string | undefined): DrvElement | undefined {
    return value === undefined ? undefined : text(name, value);
}

function escapeXml(value: string): string {
    return value.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function elementToXml(element: DrvElement): string {
    const content =
        typeof element.content === "string" ? escapeXml(element.content) : element.content.map(elementToXml).join("");
    return "<" + element.name + ">" + content + "</" + element.name + ">";
}

function declaration(encoding: string): string {
    return '<?xml version="1.0" encoding="' + encoding + '"?>\n';
}

// ---------------------------------------------------------------------------
// Resources

interface Resources {
    prefix: string;
    list: DrvResource[];
    // File names by node number.
    geos: { [n: number]: string };
    inputSteps: { [n: number]: string };
    attachments: { [n: number]: string[] };
    projectFile: string;
}

function nodeNumber(vertex: kelo.Vertex): number {
    return kelo.util.toNumber(vertex);
}

function attachmentsOf(vertex: kelo.Vertex): Attachment[] {
    if (!isCompatibleToNodeUserDataEntry("attachments", vertex)) {
        return [];
    }
    const value = getNodeUserDataEntry("attachments", vertex);
    return Array.isArray(value) ? (value as Attachment[]) : [];
}

function gatherResources(prefix: string): Resources {
    const resources: Resources = { prefix, list: [], geos: {}, inputSteps: {}, attachments: {}, projectFile: "" };
    const add = (fileName: string, content: ArrayBuffer): string => {
        resources.list.push({ fileName: fileName, fileContent: content });
        return fileName;
    };
    for (const vertex of kelo.graph.vertices()) {
        const n = nodeNumber(vertex);
        const type = kelo.node.workStepType(vertex);
        if ((type === "sheetCutting" || type === "sheetBending") && kelo.node.twoDimRep(vertex) !== undefined) {
            const geo = kelo.geo.util.renderScene(defaultSceneForVertex(vertex), "geo", {});
            resources.geos[n] = add(prefix + "_" + n + ".geo", geo);
        }
        const input = kelo.node.inputAssembly(vertex);
        if (input !== undefined) {
            resources.inputSteps[n] = add(prefix + "_" + n + "_input.step", kelo.geo.assembly.createStep(input));
        }
        resources.attachments[n] = attachmentsOf(vertex).map((attachment) =>
            add(
                prefix + "_" + n + "_" + attachment.name,
                kelo.util.fromBase64(kelo.util.stringToArrayBuffer(attachment.data)),
            ),
        );
    }
    resources.projectFile = add(prefix + ".kelo", kelo.graph.serialize());
    return resources;
}

// ---------------------------------------------------------------------------
// Articles

function articleText(article: readonly kelo.Vertex[], name: string): string {
    const data = getArticleUserData(article[0]);
    const value = data === undefined ? undefined : data[name];
    return typeof value === "string" ? value : "";
}

function orElse(value: string, fallback: string): string {
    return value === "" ? fallback : value;
}

function document(fileName: string): DrvElement {
    const isPdf = fileName.endsWith(".pdf") || fileName.endsWith(".PDF");
    return group("Dokument", [
        text("Dateiname", fileName),
        group(
            "Flags",
            isPdf ? pdfFlags.map((flag) => text(flag, "true")) : [],
        ),
    ]);
}

function fixedRotationsCode(vertex: kelo.Vertex): string | undefined {
    const value = isCompatibleToNodeUserDataEntry("fixedRotations", vertex)
        ? getNodeUserDataEntry("fixedRotations", vertex)
        : [];
    const rotations = Array.isArray(value) ? (value as number[]) : [];
    if (rotations.length === 0) {
        return "O";
    }
    if (rotations.some((r) => r === 0 || r === 180)) {
        return "L";
    }
    if (rotations.some((r) => r === 90 || r === 270)) {
        return "B";
    }
    kelo.util.warn("Cannot convert fixed rotations: " + JSON.stringify(rotations));
    return undefined;
}

function sheetPartElements(article: readonly kelo.Vertex[]): DrvElement[] {
    const cutting = article.find((vertex) => kelo.node.workStepType(vertex) === "sheetCutting");
    if (cutting === undefined) {
        return [];
    }
    const elements: (DrvElement | undefined)[] = [optionalText("ArtTafelbelegung", fixedRotationsCode(cutting))];
    const rep = kelo.node.twoDimRep(cutting);
    if (rep !== undefined) {
        const box = kelo.geo.util.boundingBox2d(kelo.cam.util.extractInnerOuterPolygons(rep));
        elements.push(num("Laenge", box.upper.entries[0] - box.lower.entries[0], 3));
        elements.push(num("Breite", box.upper.entries[1] - box.lower.entries[1], 3));
    }
    const thickness = kelo.node.sheetThickness(cutting);
    if (thickness !== undefined) {
        elements.push(num("Dicke", thickness, 2));
    }
    const sheet = kelo.graph.reaching(cutting).find((vertex) => kelo.node.workStepType(vertex) === "sheet");
    const sheetId = sheet === undefined ? undefined : sheetIdForVertex(sheet);
    elements.push(optionalText("ArtikelNrMaterial", sheetId));
    return elements.filter((element): element is DrvElement => element !== undefined);
}

function articleDocuments(article: readonly kelo.Vertex[], resources: Resources): DrvElement[] {
    const names: string[] = [];
    const step = resources.inputSteps[nodeNumber(getArticleSignatureVertex(article))];
    if (step !== undefined) {
        names.push(step);
    }
    const bending = article.find((vertex) => kelo.node.workStepType(vertex) === "sheetBending");
    if (bending !== undefined && resources.geos[nodeNumber(bending)] !== undefined) {
        names.push(resources.geos[nodeNumber(bending)]);
    }
    for (const vertex of article) {
        names.push(...(resources.attachments[nodeNumber(vertex)] || []));
    }
    return names.map(document);
}

// The whole number the cost centre text starts with, after blanks.
function costCenterNumber(vertex: kelo.Vertex): number | undefined {
    const processId = kelo.node.processId(vertex);
    const row = getTable("process").find((candidate) => candidate.identifier === processId);
    const match = row === undefined ? null : /^\s*(\d+)/.exec(row.costCenter);
    if (match === null) {
        kelo.util.warn(
            "Cost center undefined for process " + kelo.node.processType(vertex) + " (" + processId + ")",
        );
        return undefined;
    }
    return Number(match[1]);
}

function costCenter(vertex: kelo.Vertex, resources: Resources, cache: CalcCache): DrvElement | undefined {
    const number = costCenterNumber(vertex);
    if (number === undefined) {
        return undefined;
    }
    const times = computeNodeTimes(vertex, undefined, cache);
    const comment = isCompatibleToNodeUserDataEntry("comment", vertex) ? getNodeUserDataEntry("comment", vertex) : "";
    const geo = resources.geos[nodeNumber(vertex)];
    return group("Kostenstelle", [
        num("KST", number, 0),
        times === undefined ? undefined : num("Ruesten", times.setup / 60, 2),
        times === undefined ? undefined : num("ZeitE", times.unit / 60, 2),
        text("Bemerkung", typeof comment === "string" ? comment : ""),
        kelo.node.workStepType(vertex) === "sheetCutting" && geo !== undefined
            ? group("Dokument", [text("Dateiname", geo), group("Flags", [])])
            : undefined,
    ]);
}

function costCenters(article: readonly kelo.Vertex[], resources: Resources, cache: CalcCache): DrvElement[] {
    const centers = article.map((vertex) => costCenter(vertex, resources, cache));
    return centers.every((center) => center !== undefined) ? (centers as DrvElement[]) : [];
}

function assemblyContent(
    article: readonly kelo.Vertex[],
    parent: readonly kelo.Vertex[] | undefined,
    resources: Resources,
    cache: CalcCache,
): DrvElement[] {
    const name = articleText(article, "name");
    const first = article[0];
    const last = article[article.length - 1];
    const multiplicity = kelo.node.multiplicity(first);
    const price = articleSellingPriceWithSemimanufacturedShare(article, multiplicity, cache);
    const subArticles = kelo.graph
        .sources(first)
        .map((source) => kelo.graph.article(source))
        .filter((sub) => isComponentArticle(sub) || isJoiningArticle(sub));
    const children: (DrvElement | undefined)[] = [
        text("Bezeichnung", name),
        text("ArtikelNr", orElse(articleText(article, "externalPartNumber"), name).substring(0, 100)),
        text("ZeichnungNr", orElse(articleText(article, "externalDrawingNumber"), name).substring(0, 25)),
        text("Zng_Index", orElse(articleText(article, "externalRevisionNumber"), "-").substring(0, 8)),
        num("Menge", multiplicity, 0),
        parent === undefined ? undefined : num("MengeE", kelo.graph.sourceMultiplicity(last, parent[0]), 0),
        text("Einheit", "stck"),
        text("Bemerkung", articleText(article, "comment")),
        price === undefined || multiplicity === 0 ? undefined : num("NettopreisE", price / multiplicity, 2),
        ...sheetPartElements(article),
        group("Dokumente", articleDocuments(article, resources)),
        group("Kostenstellen", costCenters(article, resources, cache)),
        group(
            "Baugruppen",
            subArticles.map((sub) => group("Baugruppe", assemblyContent(sub, article, resources, cache))),
        ),
    ];
    return children.filter((child): child is DrvElement => child !== undefined);
}

function orderPosition(vertex: kelo.Vertex, resources: Resources, cache: CalcCache): DrvElement {
    const content = assemblyContent(kelo.graph.article(vertex), undefined, resources, cache);
    const repeated = ["Bezeichnung", "ArtikelNr", "ZeichnungNr", "Zng_Index", "Menge"].map(
        (name) => content.find((element) => element.name === name) as DrvElement,
    );
    return group("Auftragsposition", [group("Hauptbaugruppe", content), ...repeated]);
}

function regularAddress(address: DrvAddressMembers): DrvElement[] {
    return addressMembers.map(([member, name]) => text(name, address[member]));
}

// "1" exactly when the shipping address repeats a regular billing address.
export function isShippingToBillingAddress(
    billing: DrvOrderDataInput["billingAddress"],
    shipping: DrvAddressMembers,
): boolean {
    if (billing === undefined || billing.tag !== "drvRegularAddress") {
        return false;
    }
    return addressMembers.every(([member]) => billing[member] === shipping[member]);
}

function createDrvRootWith(resources: Resources, input: DrvOrderDataInput): DrvElement {
    const cache = createCalcCache();
    const customer = input.customer;
    const billing = input.billingAddress;
    const shipping = input.shippingAddress;
    return group("Auftragsdaten", [
        group("Auftrag", [
            text("ErteiltAm", input.orderDataBase.date),
            text("Bemerkung", input.orderDataBase.comment),
            text("KundenAuftragsNr", input.orderDataBase.orderNumber),
            text("Auftragsdatei", resources.projectFile),
        ]),
        customer === undefined
            ? undefined
            : group("Kunde", [
                  num("KundenNr", customer.customerNumber, 0),
                  optionalText("UStIdNr", customer.ustid),
                  optionalText("Fon1", customer.phone),
                  optionalText("Email", customer.email),
              ]),
        billing === undefined
            ? undefined
            : group(
                  "Rechnungsanschrift",
                  billing.tag === "drvRegularAddress"
                      ? regularAddress(billing)
                      : [text("Aliasname", billing.customerAliasName)],
              ),
        shipping === undefined
            ? undefined
            : group("Lieferanschrift", [
                  text("IstRechnungsanschrift", isShippingToBillingAddress(billing, shipping) ? "1" : "0"),
                  ...regularAddress(shipping),
              ]),
        group(
            "Auftragspositionen",
            kelo.graph
                .vertices()
                .filter((vertex) => kelo.graph.targets(vertex).length === 0)
                .map((vertex) => orderPosition(vertex, resources, cache)),
        ),
    ]);
}

export function createDrvExport(prefix: string, input: DrvOrderDataInput): DrvExport {
    const resources = gatherResources(prefix);
    const xml = declaration("iso-8859-1") + elementToXml(createDrvRootWith(resources, input));
    return { xml: kelo.util.stringToLatin1(xml), resources: resources.list };
}

export function testOnlyCreateDrvRoot(prefix: string, input: DrvOrderDataInput): DrvElement {
    return createDrvRootWith(gatherResources(prefix), input);
}

export function testOnlyDrvRootToXml(root: DrvElement): string {
    return declaration("utf-8") + elementToXml(root);
}

function isOptionalString(value: unknown): boolean {
    return value === undefined || typeof value === "string";
}

function hasStrings(value: unknown, members: readonly string[]): boolean {
    return (
        typeof value === "object" &&
        value !== null &&
        members.every((member) => typeof (value as { [key: string]: unknown })[member] === "string")
    );
}

const addressMemberNames = addressMembers.map(([member]) => member);

export function isDrvOrderDataInput(value: unknown): value is DrvOrderDataInput {
    if (typeof value !== "object" || value === null) {
        return false;
    }
    const input = value as { [key: string]: unknown };
    if (!hasStrings(input.orderDataBase, ["date", "comment", "orderNumber"])) {
        return false;
    }
    const customer = input.customer as { [key: string]: unknown } | undefined;
    if (
        customer !== undefined &&
        (typeof customer !== "object" ||
            customer === null ||
            typeof customer.customerNumber !== "number" ||
            !["ustid", "phone", "email"].every((member) => isOptionalString(customer[member])))
    ) {
        return false;
    }
    const billing = input.billingAddress as { [key: string]: unknown } | undefined;
    if (
        billing !== undefined &&
        !(
            (hasStrings(billing, ["tag"]) &&
                billing.tag === "drvRegularAddress" &&
                hasStrings(billing, addressMemberNames)) ||
            (billing.tag === "drvGuiAddress" && hasStrings(billing, ["customerAliasName"]))
        )
    ) {
        return false;
    }
    return input.shippingAddress === undefined || hasStrings(input.shippingAddress, addressMemberNames);
}
