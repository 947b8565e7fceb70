// Watches the starter page (examples/starter) as its user sees it and posts what it shows: once
// the name, two heartbeats, the menu and the refusal are on the page, then each later change of
// the status line or of the notes' saved mark.
(async function () {
  const text = (id) => document.getElementById(id).textContent;
  const shown = () => ({ name: text("name"), beats: Number(text("beats")),
                         status: text("status"), refusal: text("refusal"), saved: text("saved"),
                         wrap: document.getElementById("notes").wrap });
  while (!(text("refusal") && Number(text("beats")) >= 2 && text("status").startsWith("Menu"))) {
    await e2e.sleep(50);
  }
  let last = JSON.stringify(shown());
  await e2e.post({ name: "shown", value: shown() });
  for (;;) {
    await e2e.sleep(50);
    const now = JSON.stringify(shown());
    if (now !== last) await e2e.post({ name: "changed", value: shown() });
    last = now;
  }
})();
