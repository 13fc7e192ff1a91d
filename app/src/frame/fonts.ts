// The typeface's Arabic and Latin subsets, which every screen shows from its first picture (the
// boot screen's line included). Loading them takes longer than the rest of the start, so they are
// asked for before the rest of the script runs rather than once the first screen is laid out. The
// extended-Latin subset is left to the screens that show such a character.
void document.fonts.load('1em "Vazirmatn Variable"', "\u0627a");
