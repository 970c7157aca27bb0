// Shared by the test portal's pages: report(name, value) posts to the test server.
window.report = (name, value) =>
  fetch("/report/" + name, { method: "POST", body: JSON.stringify(value === undefined ? null : value) });
