// Reports what the page sees of the find bar: its viewport (the bar takes room above it), its
// focus, and the text the find selects. A page whose body has data-own takes Ctrl+F itself.
(function () {
  const own = document.body.hasAttribute("data-own");
  const report = (what) => e2e.post({
    name: what, height: innerHeight, focused: document.hasFocus(),
    selected: String(getSelection()),
  });
  window.addEventListener("keydown", (event) => {
    if (own && event.ctrlKey && event.key === "f") {
      event.preventDefault();
      report("own_find");
    }
  });
  window.addEventListener("resize", () => report("resize"));
  window.addEventListener("focus", () => report("focus"));
  window.addEventListener("blur", () => report("blur"));
  document.addEventListener("selectionchange", () => report("selection"));
  window.addEventListener("load", () => report("ready"));
})();
