import { useQuery } from "@tanstack/react-query";
import { homeApi } from "./api";

export const homeKeys = { heroSlides: ["hero-slides"] as const };

export const useHeroSlides = () =>
  useQuery({ queryKey: homeKeys.heroSlides, queryFn: () => homeApi.getHeroSlides(), staleTime: 60_000 });
