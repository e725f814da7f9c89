export function hundred() {
    return 100;
}
