export function where() {
    return "lumbo";
}
