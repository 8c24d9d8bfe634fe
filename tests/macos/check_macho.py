#!/usr/bin/python3
"""Checks the macOS artefacts of the cross build (scripts/macos) with LLVM's Mach-O tools.

    check_macho.py BUILD_DIR

For the launcher, the agent and the module: both architectures are there; every slice says it
runs on macOS 11.0 and later; every library it loads is Apple's (/System/Library/ or /usr/lib/);
every symbol it leaves for the loader is exported by one of those libraries for that
architecture, as the SDK's stubs (.tbd) list them. The module exports its entry alone and leaves
no Node-API symbol to the loader either (it looks them up itself). The launcher's bundle declares
what the system needs to start it as a windowless application, and its entitlements template
lies beside it.

Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when there is no cross
build or no LLVM tools to read it.
"""

import pathlib
import plistlib
import re
import shutil
import subprocess
import sys

SKIP = 77
ARCHITECTURES = ("arm64", "x86_64")
MINIMUM_SYSTEM = "11.0"
SYSTEM_PREFIXES = ("/System/Library/", "/usr/lib/")
MODULE_EXPORTS = ["_napi_register_module_v1"]
LAUNCHER = "vexlo_universal_links"
LAUNCHER_KEYS = {
    "CFBundleExecutable": LAUNCHER,
    "CFBundlePackageType": "APPL",
    "LSUIElement": True,
    "NSPrincipalClass": "NSApplication",
    "LSMinimumSystemVersion": MINIMUM_SYSTEM,
}
DYLIB_COMMANDS = ("LC_LOAD_DYLIB", "LC_LOAD_WEAK_DYLIB", "LC_REEXPORT_DYLIB", "LC_LAZY_LOAD_DYLIB",
                  "LC_LOAD_UPWARD_DYLIB")


def tool(name):
    for candidate in (f"/usr/lib/llvm-16/bin/{name}", shutil.which(f"{name}-16"), shutil.which(name)):
        if candidate and pathlib.Path(candidate).is_file():
            return candidate
    return None


def brief(names, most=10):
    """At most `most` names, and how many more there are."""
    shown = ", ".join(names[:most])
    return shown + (f" and {len(names) - most} more" if len(names) > most else "")


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=60).stdout


def cache_value(build_dir, name):
    match = re.search(rf"^{re.escape(name)}:[A-Z]+=(.*)$", (build_dir / "CMakeCache.txt").read_text(), re.M)
    return match.group(1) if match else None


# ---- the SDK's stubs --------------------------------------------------------------------------

def flow_list(text, key):
    """The items of `key: [ a, 'b', ... ]` in `text`, which may span lines."""
    match = re.search(rf"(?:^|\s){re.escape(key)}:\s*\[([^\]]*)\]", text)
    if not match:
        return []
    return [item.strip().strip("'\"") for item in match.group(1).split(",") if item.strip()]


def section_items(document, section):
    """The list items ("- targets: ...") of a top-level `section:` of a TBD document."""
    match = re.search(rf"^{section}:\s*\n((?:[ \t-].*\n?)*)", document, re.M)
    if not match:
        return []
    return re.split(r"^\s*- ", match.group(1), flags=re.M)[1:]


def for_architecture(item, architecture):
    # TBD v4 names targets ("arm64-macos"); v3 names architectures ("arm64").
    targets = flow_list(item, "targets")
    if targets:
        return any(t == f"{architecture}-macos" for t in targets)
    return architecture in flow_list(item, "archs")


def item_symbols(item):
    names = set()
    for key in ("symbols", "weak-symbols", "thread-local-symbols"):
        names.update(flow_list(item, key))
    for name in flow_list(item, "objc-classes"):
        name = name.lstrip("_")
        names.update({f"_OBJC_CLASS_$_{name}", f"_OBJC_METACLASS_$_{name}"})
    for name in flow_list(item, "objc-eh-types"):
        names.add(f"_OBJC_EHTYPE_$_{name.lstrip('_')}")
    for name in flow_list(item, "objc-ivars"):
        names.add(f"_OBJC_IVAR_$_{name.lstrip('_')}")
    return names


class Stubs:
    """What the libraries of an SDK export, per architecture, re-exports followed."""

    def __init__(self, sdk):
        self.sdk = pathlib.Path(sdk)
        self.documents = {}  # install name -> TBD document text
        self.files_read = set()
        self.cache = {}

    def tbd_file(self, install_name):
        path = pathlib.PurePosixPath(install_name)
        stem = path.name[: -len(".dylib")] if path.name.endswith(".dylib") else path.name
        candidates = [self.sdk / path.relative_to("/").parent / f"{stem}.tbd"]
        # A framework's stubs are also found at its top level.
        for part in path.parts:
            if part.endswith(".framework"):
                top = pathlib.Path(*path.parts[1 : path.parts.index(part) + 1])
                candidates.append(self.sdk / top / f"{part[: -len('.framework')]}.tbd")
        return next((c for c in candidates if c.is_file()), None)

    def document(self, install_name):
        if install_name not in self.documents:
            file = self.tbd_file(install_name)
            if file is not None and file not in self.files_read:
                self.files_read.add(file)
                for document in re.split(r"^--- ", file.read_text(errors="replace"), flags=re.M):
                    match = re.search(r"^install-name:\s*'?([^'\n]+?)'?\s*$", document, re.M)
                    if match:
                        self.documents.setdefault(match.group(1), document)
        return self.documents.get(install_name)

    def exports(self, install_name, architecture):
        key = (install_name, architecture)
        if key in self.cache:
            return self.cache[key]
        self.cache[key] = set()  # a cycle of re-exports ends here
        document = self.document(install_name)
        if document is None:
            return None
        names = set()
        for section in ("exports", "reexports"):
            for item in section_items(document, section):
                if for_architecture(item, architecture):
                    names |= item_symbols(item)
        for item in section_items(document, "reexported-libraries"):
            if for_architecture(item, architecture):
                for library in flow_list(item, "libraries"):
                    names |= self.exports(library, architecture) or set()
        self.cache[key] = names
        return names


# ---- the checks -------------------------------------------------------------------------------

class Checker:
    def __init__(self, build_dir, stubs, tools):
        self.build_dir = build_dir
        self.stubs = stubs
        self.objdump, self.nm, self.lipo = tools
        self.failures = 0

    def report(self, ok, what):
        print(f"{'ok  ' if ok else 'FAIL'} {what}")
        if not ok:
            self.failures += 1

    def load_commands(self, binary, architecture):
        text = run(self.objdump, "--macho", "--private-headers", f"--arch={architecture}", str(binary))
        return [block for block in re.split(r"^Load command \d+\n", text, flags=re.M)[1:]]

    def symbols(self, binary, architecture, *options):
        text = run(self.nm, *options, "--just-symbol-name", f"--arch={architecture}", str(binary))
        return sorted({line.strip() for line in text.splitlines() if line.strip() and not line.endswith(":")})

    def check_binary(self, name, binary, module=False):
        if not binary.is_file():
            self.report(False, f"{name}: {binary} is missing")
            return
        architectures = run(self.lipo, "-archs", str(binary)).split()
        self.report(sorted(architectures) == sorted(ARCHITECTURES),
                    f"{name}: architectures {' '.join(architectures)} (wanted {' '.join(ARCHITECTURES)})")
        for architecture in ARCHITECTURES:
            if architecture not in architectures:
                continue
            label = f"{name} ({architecture})"
            commands = self.load_commands(binary, architecture)
            versions = [re.search(r"^\s*minos (\S+)", c, re.M) for c in commands
                        if re.search(r"^\s*cmd LC_BUILD_VERSION$", c, re.M)]
            minimums = [v.group(1) for v in versions if v]
            platforms = [re.search(r"^\s*platform (\S+)", c, re.M).group(1) for c in commands
                         if re.search(r"^\s*cmd LC_BUILD_VERSION$", c, re.M)]
            self.report(minimums == [MINIMUM_SYSTEM] and platforms == ["macos"],
                        f"{label}: LC_BUILD_VERSION platform {platforms} minos {minimums} (wanted macos {MINIMUM_SYSTEM})")

            libraries = []
            for command in commands:
                kind = re.search(r"^\s*cmd (\S+)$", command, re.M).group(1)
                if kind in DYLIB_COMMANDS:
                    libraries.append(re.search(r"^\s*name (\S+) \(offset", command, re.M).group(1))
            outside = [library for library in libraries if not library.startswith(SYSTEM_PREFIXES)]
            self.report(not outside, f"{label}: loads {len(libraries)} libraries, all Apple's"
                        if not outside else f"{label}: loads libraries outside the system: {outside}")

            provided = set()
            missing_stubs = []
            for library in libraries:
                exported = self.stubs.exports(library, architecture)
                if exported is None:
                    missing_stubs.append(library)
                else:
                    provided |= exported
            self.report(not missing_stubs, f"{label}: the SDK has stubs for every library it loads"
                        + (f", not for {missing_stubs}" if missing_stubs else ""))
            undefined = self.symbols(binary, architecture, "--undefined-only")
            unresolved = [symbol for symbol in undefined if symbol not in provided]
            self.report(not unresolved,
                        f"{label}: {len(undefined)} undefined symbols, each exported by a library it loads"
                        if not unresolved else
                        f"{label}: {len(unresolved)} undefined symbols no library it loads exports: "
                        + brief(unresolved))

            if module:
                exported = self.symbols(binary, architecture, "--extern-only", "--defined-only")
                self.report(exported == MODULE_EXPORTS,
                            f"{label}: exports {brief(exported)} (wanted {', '.join(MODULE_EXPORTS)})")
                node_api = [symbol for symbol in undefined if symbol.startswith(("_napi_", "_node_api_"))]
                self.report(not node_api, f"{label}: leaves no Node-API symbol to the loader"
                            + (f", but {brief(node_api)}" if node_api else ""))

    def check_bundle(self):
        bundle = self.build_dir / "bin" / f"{LAUNCHER}.app"
        plist_path = bundle / "Contents" / "Info.plist"
        if not plist_path.is_file():
            self.report(False, f"{LAUNCHER}.app: {plist_path} is missing")
            return
        info = plistlib.loads(plist_path.read_bytes())
        for key, wanted in LAUNCHER_KEYS.items():
            self.report(info.get(key) == wanted, f"{LAUNCHER}.app: {key} is {info.get(key)!r} (wanted {wanted!r})")
        identifier = cache_value(self.build_dir, "VEXLO_UNIVERSAL_LINKS_BUNDLE_ID")
        self.report(bool(identifier) and info.get("CFBundleIdentifier") == identifier,
                    f"{LAUNCHER}.app: CFBundleIdentifier is {info.get('CFBundleIdentifier')!r} (wanted {identifier!r})")
        entitlements_path = bundle.parent / f"{LAUNCHER}.entitlements"
        if not entitlements_path.is_file():
            self.report(False, f"{entitlements_path.name} is missing beside the bundle")
            return
        entitlements = plistlib.loads(entitlements_path.read_bytes())
        domains = entitlements.get("com.apple.developer.associated-domains", [])
        team = entitlements.get("com.apple.developer.team-identifier", "")
        self.report(bool(domains) and all(d.startswith("applinks:") for d in domains),
                    f"{entitlements_path.name}: associated domains {domains}")
        self.report(bool(team) and entitlements.get("com.apple.application-identifier") == f"{team}.{identifier}",
                    f"{entitlements_path.name}: application identifier "
                    f"{entitlements.get('com.apple.application-identifier')!r} is the team's and the bundle's")


def main():
    if len(sys.argv) != 2:
        print("usage: check_macho.py BUILD_DIR", file=sys.stderr)
        return 2
    build_dir = pathlib.Path(sys.argv[1])
    if not (build_dir / "CMakeCache.txt").is_file():
        print(f"no cross build for macOS in {build_dir} (scripts/macos makes one): skipped")
        return SKIP
    tools = tuple(tool(name) for name in ("llvm-objdump", "llvm-nm", "llvm-lipo"))
    if None in tools:
        print("LLVM's llvm-objdump, llvm-nm and llvm-lipo are needed (Debian's llvm-16): skipped")
        return SKIP
    sdk = cache_value(build_dir, "MACOS_SDK")
    if cache_value(build_dir, "VEXLO_MACOS_COMPILE_ONLY") in ("ON", "TRUE", "1"):
        print(f"{build_dir} is a compile-only build: nothing was linked, skipped")
        return SKIP
    if not sdk or not pathlib.Path(sdk).is_dir():
        print(f"the SDK the cross build used ({sdk}) is gone: skipped")
        return SKIP

    checker = Checker(build_dir, Stubs(sdk), tools)
    checker.check_binary(LAUNCHER, build_dir / "bin" / f"{LAUNCHER}.app" / "Contents" / "MacOS" / LAUNCHER)
    checker.check_binary("vexlo_agent", build_dir / "bin" / "vexlo_agent")
    checker.check_binary("desktop_native.node", build_dir / "lib" / "desktop_native.node", module=True)
    checker.check_bundle()
    print(f"{checker.failures} check(s) failed" if checker.failures else "every check holds")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
