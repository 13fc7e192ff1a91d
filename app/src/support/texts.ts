export const supportTexts = { support: "پشتیبانی", newTicket: "تیکت تازه", ticket: "تیکت پشتیبانی" } as const;
