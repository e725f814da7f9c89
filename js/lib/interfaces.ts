// Record types that the modules declare for themselves; types only, so the
// module exports nothing at run time.

export {};
