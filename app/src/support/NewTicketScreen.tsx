import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { supportTexts } from "./texts";

export function NewTicketScreen() {
  return <ScreenPlaceholder screen="NewTicketScreen" title={supportTexts.newTicket} />;
}
