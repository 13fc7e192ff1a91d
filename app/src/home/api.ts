import { HeroSlideList } from "@mavlet/ui/contract";
import { command, itemsOnly } from "../core/command";

export const homeApi = {
  getHeroSlides: command("api_get_hero_slides", itemsOnly(HeroSlideList)),
};
