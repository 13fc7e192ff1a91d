import { useParams } from "react-router";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { supportTexts } from "./texts";

export function SupportScreen() {
  return <ScreenPlaceholder screen="SupportScreen" title={supportTexts.support} />;
}

export function NewTicketScreen() {
  return <ScreenPlaceholder screen="NewTicketScreen" title={supportTexts.newTicket} />;
}

export function TicketScreen() {
  const { ticketId } = useParams();
  return <ScreenPlaceholder screen="TicketScreen" title={supportTexts.ticket} detail={ticketId} />;
}
