// Results of the script API's asynchronous operations.

export function getFutureResult<T>(future: kelo.Future): T {
    return kelo.util.getFutureResult<T>(future);
}
