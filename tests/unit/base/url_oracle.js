// Prints, as JSON, what Node's URL class (the URL Standard) makes of each
// input of the JSON array given as the only argument.
const inputs = JSON.parse(process.argv[2]);
const results = inputs.map((input) => {
  try {
    const url = new URL(input);
    return {
      href: url.href,
      protocol: url.protocol,
      host: url.host,
      port: url.port,
      pathname: url.pathname,
      origin: url.origin,
    };
  } catch {
    return { error: true };
  }
});
process.stdout.write(JSON.stringify(results));
