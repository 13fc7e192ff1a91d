/** The pop-up of a new announcement; shown by the announcements' own work. */
export function AnnouncementPopup() {
  return null;
}
