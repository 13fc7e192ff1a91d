export const libraryKeys = { library: ["library"] as const };
