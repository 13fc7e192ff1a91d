export const walletTexts = { title: "کیف پول", topUpTitle: "افزایش موجودی" } as const;
