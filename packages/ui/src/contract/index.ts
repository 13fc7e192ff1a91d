export * from "./shared";
export * from "./account";
export * from "./catalog";
export * from "./library";
export * from "./community";
export * from "./wallet";
export * from "./support";
export * from "./update";
