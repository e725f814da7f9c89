export function where() {
    return "fenra";
}
