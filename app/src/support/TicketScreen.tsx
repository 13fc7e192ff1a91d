import { useParams } from "react-router";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { supportTexts } from "./texts";

export function TicketScreen() {
  const { ticketId } = useParams();
  return <ScreenPlaceholder screen="TicketScreen" title={supportTexts.ticket} detail={ticketId} />;
}
