export const homeTexts = {
  title: "صفحه اصلی",
  nav: "صفحه اصلی",
  allProducts: "همه محصولات",
  bundles: "بسته‌های اقتصادی",
} as const;
