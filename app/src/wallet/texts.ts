export const walletTexts = { title: "کیف پول", topUpTitle: "افزایش موجودی", nav: "کیف پول" } as const;
