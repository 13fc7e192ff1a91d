export const supportTexts = {
  support: "پشتیبانی",
  newTicket: "تیکت تازه",
  ticket: "تیکت پشتیبانی",
  nav: "پشتیبانی",
} as const;
