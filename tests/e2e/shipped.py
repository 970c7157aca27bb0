"""Runs an end-to-end test file against the program as shipped, whose portal
is the real https address compiled in by default.

The test runs in private mount and network namespaces (unshare, as root):
there the portal's host, a host of the same site and a host of another site
are names in a hosts file for 127.0.0.1, served over TLS on port 443 with a
certificate from an authority made for this run alone and trusted there.
Both files are bind-mounted over the system's in the private mount namespace
only, so the machine's own /etc/hosts and trust store are never touched.
The test display's X socket is a file under /tmp, which the namespace shares;
a session bus may listen on an abstract socket, which belongs to the network
namespace, so the test gets a bus of its own inside.

Usage: shipped.py TEST_FILE [ARGUMENTS...], with NORVAK_E2E_CONFIG set;
shipped.py --check only says whether the namespaces can be made here.
"""

import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path
from urllib.parse import urlsplit

# What ctest is told means skipped (SKIP_RETURN_CODE).
SKIPPED = 77
UNSHARE = ["unshare", "--mount", "--net", "--propagation", "private"]
# The file GnuTLS, which the engine's TLS goes through (glib-networking),
# reads the system's authorities from on Debian.
SYSTEM_BUNDLE = Path("/etc/ssl/certs/ca-certificates.crt")
SYSTEM_HOSTS = Path("/etc/hosts")
# GLib's resolver asks getaddrinfo for AI_ADDRCONFIG, which resolves no name
# while loopback's own are the only addresses. This one of the documentation
# range makes IPv4 configured; nothing is ever sent to it.
CONFIGURED_ADDRESS = "192.0.2.1/32"
# A site that is not the portal's, for frames and pages of another site.
OTHER_SITE = "andere.example"

# Inside the namespaces: $1 is the folder with the files, the rest the command.
SETUP = f"""set -e
ip link set lo up
ip address add {CONFIGURED_ADDRESS} dev lo
mount --bind "$1/hosts" {SYSTEM_HOSTS}
mount --bind "$1/bundle.crt" {SYSTEM_BUNDLE}
shift
exec dbus-run-session -- "$@"
"""


def hosts(portal_url):
    """The portal's host, a host of the same site, and one of another site."""
    portal = urlsplit(portal_url).hostname
    return {"portal": portal, "same_site": "www." + portal.split(".", 1)[1], "other_site": "www." + OTHER_SITE}


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, capture_output=True)


def make_certificates(folder, names):
    """A test authority and a server certificate for the names, signed by it.
    The authority's key is gone once it has signed."""
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    openssl("req", "-x509", *key, "-keyout", folder / "ca.key", "-out", folder / "ca.pem", "-days", "2",
            "-subj", "/CN=Norvak end-to-end test authority",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
    openssl("req", *key, "-keyout", folder / "server.key", "-out", folder / "server.csr", "-subj", f"/CN={names[0]}")
    (folder / "server.ext").write_text(
        "subjectAltName=" + ",".join(f"DNS:{name}" for name in names) + "\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", folder / "server.csr", "-CA", folder / "ca.pem", "-CAkey", folder / "ca.key",
            "-days", "2", "-extfile", folder / "server.ext", "-out", folder / "server.pem")
    (folder / "ca.key").unlink()


def main():
    if subprocess.run([*UNSHARE, "true"], capture_output=True).returncode != 0:
        print("skipped: the shipped mode needs private mount and network namespaces (unshare --mount --net, as root)")
        return SKIPPED
    if sys.argv[1:] == ["--check"]:
        return 0
    names = list(hosts(json.loads(Path(os.environ["NORVAK_E2E_CONFIG"]).read_text())["portal"]).values())
    with tempfile.TemporaryDirectory(prefix="norvak-shipped-") as folder:
        folder = Path(folder)
        make_certificates(folder, names)
        (folder / "hosts").write_text(f"127.0.0.1 localhost {' '.join(names)}\n::1 localhost\n")
        (folder / "bundle.crt").write_bytes(SYSTEM_BUNDLE.read_bytes() + (folder / "ca.pem").read_bytes())
        status = subprocess.run([*UNSHARE, "--", "sh", "-c", SETUP, "sh", folder, sys.executable, *sys.argv[1:]],
                                env=dict(os.environ, NORVAK_E2E_TLS=str(folder))).returncode
        # What a mount that reached the machine would leave there.
        if names[0] in SYSTEM_HOSTS.read_text() or (folder / "ca.pem").read_bytes() in SYSTEM_BUNDLE.read_bytes():
            print(f"the test hosts or authority reached the machine's {SYSTEM_HOSTS} or {SYSTEM_BUNDLE}")
            return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
