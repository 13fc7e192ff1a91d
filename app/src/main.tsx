// First what the first picture waits for, so that it is under way while the rest of the script
// runs: the session check (the store asks the core when its module runs, which also loads the
// command bridge) and the typeface.
import "./session/authStore";
import "./frame/fonts";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
// Puts the effects mode on the root element before anything is drawn, the sign-in screen included.
import "./effects/effectsStore";
import { AppGate } from "./frame/AppGate";
import { AppProviders } from "./frame/AppProviders";
import { releaseFinishedAnimations } from "./frame/releaseAnimations";

releaseFinishedAnimations();

const root = document.getElementById("root");
if (!root) throw new Error("Root element #root not found");

createRoot(root).render(
  <StrictMode>
    <AppProviders>
      <AppGate />
    </AppProviders>
  </StrictMode>,
);
