/** The rail's support item carries a dot while an answer is unread. */
export const SUPPORT_PATH = "/support";

/** Addresses into support, also for the product page ("?topic&productId") and the poll ("?topic=request"). */
export const supportPaths = {
  list: () => SUPPORT_PATH,
  newTicket: (topic?: string, productId?: string) => {
    const query = new URLSearchParams();
    if (topic) query.set("topic", topic);
    if (productId) query.set("productId", productId);
    const search = query.toString();
    return `${SUPPORT_PATH}/new${search ? `?${search}` : ""}`;
  },
  ticket: (id: string) => `${SUPPORT_PATH}/${encodeURIComponent(id)}`,
};
