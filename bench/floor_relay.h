#pragma once
// The engine floor's relay in its handler's own script world: the page's calls come as one reused
// DOM event, go to the "floor" message handler, and their answers go back as another, as lumex's
// hop does. Shared by the floor program and the script bench, so that both measure the same hop.

namespace lumex::bench {

inline constexpr const char* kFloorRelayScript = R"js(
(() => {
  const handler = window.webkit.messageHandlers.floor;
  const answer = new CustomEvent('floor-answer');
  window.addEventListener('floor-call', (event) => {
    const colon = event.detail.indexOf(':');
    const id = event.detail.slice(0, colon);
    handler.postMessage(event.detail.slice(colon + 1)).then((reply) => {
      answer.initCustomEvent('floor-answer', false, false, id + ':' + reply);
      window.dispatchEvent(answer);
    });
  });
})();
)js";

}  // namespace lumex::bench
