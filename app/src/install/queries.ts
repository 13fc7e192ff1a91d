import { useQuery } from "@tanstack/react-query";
import { installApi } from "./api";

export const installKeys = {
  /** What the launcher has installed on this machine; a finished install or revert marks it stale. */
  installs: ["installs"] as const,
};

export const useInstalls = () =>
  useQuery({ queryKey: installKeys.installs, queryFn: () => installApi.installsList() });
