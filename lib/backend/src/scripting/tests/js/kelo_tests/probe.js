export function where() {
    return "embedded";
}
