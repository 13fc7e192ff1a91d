const Z = "\u200c";

export const galleryTexts = {
  gallery: "گالری تصاویر",
  videoChoice: (title: string) => `ویدیو: ${title}`,
  imageChoice: (n: string) => `تصویر ${n}`,
  fullscreenView: `نمایش تمام${Z}صفحه`,
  previous: "تصویر قبلی",
  next: "تصویر بعدی",
  playVideo: (title: string) => `پخش ویدئو: ${title}`,
  onAparat: "مشاهده در آپارات",
  onYoutube: "مشاهده در یوتیوب",
  videoFailed: `پخش این ویدئو ممکن نشد — از یوتیوب یا آپارات تماشا کنید.`,

  // The player.
  pictureToggle: (playing: boolean) => (playing ? "مکث ویدئو" : "پخش ویدئو"),
  closeVideo: "بستن ویدئو",
  seek: "نوار زمان ویدئو",
  play: "پخش",
  pause: "مکث",
  mute: `بی${Z}صدا کردن`,
  unmute: "باصدا کردن",
  volume: "میزان صدا",
  fullscreen: `تمام${Z}صفحه`,
  exitFullscreen: `خروج از تمام${Z}صفحه`,
  more: `گزینه${Z}های بیشتر`,
  menu: `گزینه${Z}های ویدئو`,
  closeMenu: "بستن منو",
  speed: "سرعت پخش",
  normalSpeed: "عادی",
  pip: "تصویر در تصویر",
  showFullscreen: `نمایش تمام${Z}صفحه`,
} as const;
