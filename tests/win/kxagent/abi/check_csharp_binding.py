#!/usr/bin/env python3
"""Holds the C# binding to the DLLs' contracts.

- KxAgent.cs, the plain binding that integrators copy, compiles with mcs on
  its own, and every import names an ordinal of kxagent.def with the
  header's types, marshalled as the DLL needs (one-byte booleans,
  library-owned text results as IntPtr, ANSI texts given, LauncherStart's
  parameters in UTF-8).
- GameImports.cs, under the assembly's kxagent.dll classes, imports the
  same ordinals with SafeHandle packets and byte arrays for the texts that
  are bytes; only the texts the header gives in the ANSI code page are
  strings.
- LinkImports.cs imports kxlink.def's functions by name with kxlink.h's
  types (size_t as UIntPtr, outputs as out parameters, handles as
  SafeHandles), except the UTF-8 forms of the wide-text functions; its
  callback delegate and structs match kxlink.h's.
- Every import and callback uses the platform's standard calling convention.
- Every function of each .def is imported exactly once by each class.
- The built assembly uses no type outside .NET Standard 2.0: every type it
  takes from mscorlib is one that the netstandard facade forwards.

  check_csharp_binding.py --cs KxAgent.cs --game-imports GameImports.cs
      --link-imports LinkImports.cs --def kxagent.def --header kxagent.h
      --link-def kxlink.def --link-header kxlink.h --assembly KxAgent.Net.dll
      --netstandard netstandard.dll --ikdasm ikdasm --mcs mcs --work <folder>

A run also checks the checker: copies of the sources with one known fault
each must be refused, each naming its fault."""
import argparse
import os
import re
import subprocess
import sys

# kxagent.h's C types as KxAgent.cs declares them.
PLAIN_PARAMETERS = {
    "int32_t": "int",
    "uint32_t": "uint",
    "int64_t": "long",
    "const char*": "string",
    "struct KxPacket*": "IntPtr",
    "const struct KxPacket*": "IntPtr",
}
PLAIN_RESULTS = {
    "void": "void",
    "bool": "bool",
    "int32_t": "int",
    "int64_t": "long",
    "const char*": "IntPtr",
    "struct KxPacket*": "IntPtr",
}
# Parameters that kxagent.h names as UTF-8 rather than the ANSI code page.
UTF8_PARAMETERS = {("LauncherStart", "parameters")}
# Parameters that kxagent.h gives in the ANSI code page; its other texts
# are bytes.
ANSI_PARAMETERS = {("PacketWriteWideString", "text"), ("SharedValueSetWideString", "value")}

# kxagent.h's C types as GameImports.cs declares them.
GAME_PARAMETERS = dict(PLAIN_PARAMETERS, **{
    "const char*": "byte[]",
    "struct KxPacket*": "PacketHandle",
    "const struct KxPacket*": "PacketHandle",
})
GAME_RESULTS = dict(PLAIN_RESULTS, **{"struct KxPacket*": "PacketHandle"})
# The functions that free a handle take it as IntPtr: SafeHandle.ReleaseHandle
# has no SafeHandle left to pass.
RELEASERS = {"PacketDestroy", "KxLinkPacketDestroy", "KxLinkClose", "KxLinkListFree"}

# kxlink.h's C types as LinkImports.cs declares them.
LINK_PARAMETERS = {
    "KxLinkResult": "int",
    "int32_t": "int",
    "uint32_t": "uint",
    "int64_t": "long",
    "size_t": "UIntPtr",
    "int32_t*": "out int",
    "uint32_t*": "out uint",
    "int64_t*": "out long",
    "uint64_t*": "out ulong",
    "size_t*": "out UIntPtr",
    "const char*": "byte[]",
    "char*": "byte[]",
    "const uint16_t*": "string",
    "uint16_t*": "char[]",
    "KxLinkPacket*": "LinkPacketHandle",
    "const KxLinkPacket*": "LinkPacketHandle",
    "KxLinkPacket**": "out LinkPacketHandle",
    "KxLinkAgent*": "LinkAgentHandle",
    "KxLinkAgent**": "out LinkAgentHandle",
    "KxLinkList*": "LinkListHandle",
    "const KxLinkList*": "LinkListHandle",
    "KxLinkList**": "out LinkListHandle",
    "KxLinkReceiver": "NativeReceiver",
    "void*": "IntPtr",
    "KxLinkAgentInfo*": "out NativeAgentInfo",
}
LINK_RESULTS = {"KxLinkResult": "int", "const char*": "IntPtr"}
# A .NET string is UTF-16: the UTF-8 forms of the wide texts add nothing.
LINK_UNBOUND = {"KxLinkPacketWriteWideUtf8", "KxLinkPacketReadWideUtf8", "KxLinkStoreSetWideUtf8",
                "KxLinkStoreGetWideUtf8"}
# kxlink.h's struct members as the binding's structs declare them.
STRUCT_FIELDS = {"int32_t": "int", "uint32_t": "uint", "size_t": "UIntPtr", "const char*": "IntPtr",
                 "KxLinkPacket*": "IntPtr"}
STRUCTS = {"KxLinkMessage": "NativeMessage", "KxLinkAgentInfo": "NativeAgentInfo"}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def c_type(text):
    return re.sub(r"\s+", " ", text).replace(" *", "*").strip()


def def_functions(text):
    """The .def's functions, each with its ordinals (the first one its own)."""
    functions = {}
    for name, ordinal in re.findall(r"^\s+(\w+) @(\d+) NONAME", text, re.M):
        functions.setdefault(name, []).append(int(ordinal))
    for target, ordinal in re.findall(r"^\s+\w+\s*=\s*(\w+) @(\d+) NONAME", text, re.M):
        functions.setdefault(target, []).append(int(ordinal))
    return functions


def def_names(text):
    return set(re.findall(r"^\s+(KxLink\w+)\s*$", text, re.M))


def header_prototypes(text, macro):
    """Function name -> (result type, [(parameter type, parameter name)]), of
    the prototypes that carry the header's calling convention (KXAGENT_CALL
    after KXAGENT_API, KXLINK_CALL after KXLINK_API): the binding's Winapi."""
    prototypes = {}
    call = macro.replace("_API", "_CALL")
    pattern = macro + r"\s+([\w\s\*]+?)\s*\b" + call + r"\s+(\w+)\(([^)]*)\);"
    for result, name, parameters in re.findall(pattern, text):
        params = []
        if parameters.strip() != "void":
            for parameter in parameters.split(","):
                match = re.fullmatch(r"(.*?)\s*\b(\w+)", c_type(parameter))
                params.append((c_type(match.group(1)), match.group(2)))
        prototypes[name] = (c_type(result), params)
    return prototypes


def header_structs(text):
    """Struct name -> [member type] in order, comments left out."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    structs = {}
    for name, body in re.findall(r"typedef struct (\w+) \{(.*?)\} \1;", text, re.S):
        structs[name] = [c_type(m) for m in re.findall(r"([\w\s\*]+?)\s*\w+;", body)]
    return structs


def csharp_structs(text):
    structs = {}
    for name, body in re.findall(r"struct (\w+)\s*\{(.*?)\}", text, re.S):
        structs[name] = re.findall(r"internal (\w+) \w+;", body)
    return structs


def csharp_imports(text):
    """The imports: entry point, attributes, result, name, parameters."""
    pattern = (r"\[DllImport\(([^\]]*)\)\]\s*(\[return:\s*MarshalAs\(UnmanagedType\.(\w+)\)\]\s*)?"
               r"(public|internal|private)?\s*static\s+extern\s+(\w+(?:\[\])?)\s+(\w+)\s*"
               r"\(((?:[^()]|\([^()]*\))*)\)\s*;")
    imports = []
    for attributes, _, result_marshal, access, result, name, parameters in re.findall(
            pattern, text, re.S):
        ordinal = re.search(r'EntryPoint\s*=\s*"#(\d+)"', attributes)
        params = []
        for parameter in filter(None, (p.strip() for p in parameters.split(","))):
            marshal = re.match(r"\[MarshalAs\(UnmanagedType\.(\w+)\)\]\s*", parameter)
            rest = parameter[marshal.end():] if marshal else parameter
            words = rest.split()
            params.append((" ".join(words[:-1]), words[-1], marshal.group(1) if marshal else None))
        imports.append({
            "ordinal": int(ordinal.group(1)) if ordinal else None,
            "attributes": attributes,
            "ansi": re.search(r"CharSet\s*=\s*CharSet\.Ansi", attributes) is not None,
            "unicode": re.search(r"CharSet\s*=\s*CharSet\.Unicode", attributes) is not None,
            "result_marshal": result_marshal or None,
            "access": access or "private",
            "result": result,
            "name": name,
            "params": params,
        })
    return imports


def convention_faults(text, label):
    """Every import and callback on the platform's standard convention."""
    faults = []
    named = re.search(r"CallingConvention\s+Convention\s*=\s*CallingConvention\.(\w+)", text)
    for attributes in re.findall(r"\[(?:DllImport|UnmanagedFunctionPointer)\(([^\]]*)\)\]", text):
        convention = re.search(r"CallingConvention(?:\s*=\s*|\.)(\w+(?:\.\w+)?)", attributes)
        value = convention.group(1) if convention else "Winapi"
        if value == "Convention" and named:
            value = named.group(1)
        value = value.replace("CallingConvention.", "")
        if value not in ("Winapi", "StdCall"):
            faults.append(f"{label} declares CallingConvention {value}, not the platform's (Winapi)")
    return faults


def once_each(imported, functions, label, unbound=frozenset()):
    faults = []
    for function in sorted(functions):
        count = len(imported.get(function, []))
        expected = 0 if function in unbound else 1
        if count != expected:
            faults.append(f"{label} imports {function} {count} times, not {expected}")
    return faults


def check_plain_import(entry, function, prototypes, text):
    faults = []
    name = entry["name"]
    result, params = prototypes[function]
    expected_name = function + "Pointer" if result == "const char*" else function
    if name != expected_name:
        faults.append(f"#{entry['ordinal']} is {function} but is imported as {name}")
    if entry["result"] != PLAIN_RESULTS[result]:
        faults.append(f"{name} returns {entry['result']}, the header's {result} is "
                      f"{PLAIN_RESULTS[result]}")
    if entry["access"] != "public":
        faults.append(f"{name} is not public")
    if result == "const char*" and not re.search(
            r"public\s+static\s+string\s+" + function + r"\s*\(", text):
        faults.append(f"{function} has no public wrapper that copies its text")
    if len(entry["params"]) != len(params):
        return faults + [f"{name} takes {len(entry['params'])} arguments, the header {len(params)}"]
    for (cs_type, cs_name, marshal), (c, c_name) in zip(entry["params"], params):
        if cs_type != PLAIN_PARAMETERS[c]:
            faults.append(f"{name}'s {cs_name} is {cs_type}, the header's {c} is "
                          f"{PLAIN_PARAMETERS[c]}")
        if c == "const char*":
            utf8 = (function, c_name) in UTF8_PARAMETERS
            if utf8 and marshal != "LPUTF8Str":
                faults.append(f"{name}'s {cs_name} is UTF-8 and needs LPUTF8Str")
            if not utf8 and (marshal is not None or not entry["ansi"]):
                faults.append(f"{name}'s {cs_name} must go in the ANSI code page "
                              f"(CharSet.Ansi, no other marshalling)")
    return faults


def check_game_import(entry, function, prototypes):
    faults = []
    name = entry["name"]
    result, params = prototypes[function]
    if name != function:
        faults.append(f"#{entry['ordinal']} is {function} but is imported as {name}")
    if entry["result"] != GAME_RESULTS[result]:
        faults.append(f"{name} returns {entry['result']}, the header's {result} is {GAME_RESULTS[result]}")
    if len(entry["params"]) != len(params):
        return faults + [f"{name} takes {len(entry['params'])} arguments, the header {len(params)}"]
    for (cs_type, cs_name, marshal), (c, c_name) in zip(entry["params"], params):
        expected = GAME_PARAMETERS[c]
        if (function, c_name) in ANSI_PARAMETERS:
            expected = "string"
            if not entry["ansi"] or "BestFitMapping = false" not in entry["attributes"]:
                faults.append(f"{name}'s {cs_name} must go in the ANSI code page without best-fit "
                              f"mapping (CharSet.Ansi, BestFitMapping = false)")
        if function in RELEASERS:
            expected = "IntPtr"
        if cs_type != expected:
            faults.append(f"{name}'s {cs_name} is {cs_type}, the header's {c} is {expected} here")
        if marshal is not None:
            faults.append(f"{name}'s {cs_name} needs no marshalling of its own")
    return faults


def check_link_import(entry, prototypes):
    faults = []
    name = entry["name"]
    result, params = prototypes[name]
    if entry["result"] != LINK_RESULTS[result]:
        faults.append(f"{name} returns {entry['result']}, the header's {result} is {LINK_RESULTS[result]}")
    if len(entry["params"]) != len(params):
        return faults + [f"{name} takes {len(entry['params'])} arguments, the header {len(params)}"]
    for (cs_type, cs_name, marshal), (c, c_name) in zip(entry["params"], params):
        expected = "IntPtr" if name in RELEASERS else LINK_PARAMETERS[c]
        if cs_type != expected:
            faults.append(f"{name}'s {cs_name} is {cs_type}, the header's {c} is {expected}")
        if c == "const uint16_t*" and marshal != "LPWStr":
            faults.append(f"{name}'s {cs_name} is UTF-16 and needs LPWStr")
        if c == "uint16_t*" and not entry["unicode"]:
            faults.append(f"{name}'s {cs_name} is a UTF-16 buffer and needs CharSet.Unicode")
    return faults


def check_ordinals(text, functions, label, check_import):
    """The faults of a class that imports kxagent.dll's functions by ordinal,
    each import checked by check_import(entry, function)."""
    by_ordinal = {ordinal: f for f, ordinals in functions.items() for ordinal in ordinals}
    faults = convention_faults(text, label)
    imported = {}
    for entry in csharp_imports(text):
        function = by_ordinal.get(entry["ordinal"])
        if function is None:
            faults.append(f"{entry['name']} imports #{entry['ordinal']}, which the .def does not export")
            continue
        if entry["result"] == "bool" and entry["result_marshal"] != "U1":
            faults.append(f"{entry['name']}'s bool result is not marshalled as one byte (U1)")
        faults += check_import(entry, function)
        imported.setdefault(function, []).append(entry["name"])
    return faults + once_each(imported, functions, label)


def check_plain(text, functions, prototypes):
    faults = []
    if not re.search(r"public\s+static\s+class\s+\w+", text):
        faults.append("the binding's class is not public")
    if not re.search(r"Target runtimes: .*\.NET", text):
        faults.append("the binding names no target runtime")
    return faults + check_ordinals(text, functions, "KxAgent.cs",
                                   lambda entry, f: check_plain_import(entry, f, prototypes, text))


def check_game(text, functions, prototypes):
    return check_ordinals(text, functions, "GameImports.cs",
                          lambda entry, f: check_game_import(entry, f, prototypes))


def check_link(text, names, prototypes, structs):
    faults = convention_faults(text, "LinkImports.cs")
    imported = {}
    for entry in csharp_imports(text):
        if entry["name"] not in names:
            faults.append(f"LinkImports.cs imports {entry['name']}, which kxlink.def does not export")
            continue
        faults += check_link_import(entry, prototypes)
        imported.setdefault(entry["name"], []).append(entry["name"])
    faults += once_each(imported, names, "LinkImports.cs", LINK_UNBOUND)
    if not re.search(r"delegate\s+void\s+NativeReceiver\s*\(\s*IntPtr\s+\w+\s*,\s*IntPtr\s+\w+\s*\)", text):
        faults.append("NativeReceiver is not void (IntPtr context, IntPtr message), as KxLinkReceiver")
    declared = csharp_structs(text)
    for c_name, cs_name in STRUCTS.items():
        expected = [STRUCT_FIELDS[t] for t in structs[c_name]]
        if declared.get(cs_name) != expected:
            faults.append(f"{cs_name} holds {declared.get(cs_name)}, {c_name} is {expected}")
    return faults


def surface_faults(assembly, facade, ikdasm):
    """The types that the assembly takes from mscorlib and that the netstandard
    facade does not forward."""
    used = subprocess.run([ikdasm, assembly], capture_output=True, text=True, check=True).stdout
    forwarded = subprocess.run([ikdasm, facade], capture_output=True, text=True, check=True).stdout
    known = set(re.findall(r"\.class extern forwarder ([\w.`]+)", forwarded))
    if not known:
        return [f"ikdasm lists no type that {facade} forwards"]
    outside = sorted(set(re.findall(r"\[mscorlib\]([\w.`]+)", used)) - known)
    return [f"{os.path.basename(assembly)} uses {t}, which .NET Standard 2.0 lacks" for t in outside]


def compile_plain(mcs, source, work):
    out = os.path.join(work, "KxAgent.dll")
    run = subprocess.run([mcs, "-target:library", "-warnaserror", "-out:" + out, source],
                         capture_output=True, text=True)
    return run.returncode == 0, run.stdout + run.stderr


# One known fault each, as a change of one source's text; the checker must
# name it.
MUTATIONS = [
    ("plain", "a four-byte bool",
     "[return: MarshalAs(UnmanagedType.U1)]\n        public static extern bool AgentIsConnected",
     "public static extern bool AgentIsConnected", "AgentIsConnected's bool result"),
    ("plain", "a wrong ordinal", 'EntryPoint = "#45"', 'EntryPoint = "#44"', "AgentIsImAlive"),
    ("plain", "a string result", "public static extern IntPtr AgentGetNamePointer()",
     "public static extern string AgentGetNamePointer()", "AgentGetNamePointer returns string"),
    ("plain", "a 32-bit value for a 64-bit one", "PacketWriteInt64(IntPtr packet, long value)",
     "PacketWriteInt64(IntPtr packet, int value)", "PacketWriteInt64's value is int"),
    ("plain", "ANSI launcher parameters", "[MarshalAs(UnmanagedType.LPUTF8Str)] string parameters",
     "string parameters", "needs LPUTF8Str"),
    ("plain", "an internal class", "public static class Kx", "internal static class Kx",
     "class is not public"),
    ("plain", "cdecl", "const CallingConvention Convention = CallingConvention.Winapi;",
     "const CallingConvention Convention = CallingConvention.Cdecl;", "CallingConvention Cdecl"),
    ("game", "an ANSI key", "SharedValueGetInt32(byte[] key)", "SharedValueGetInt32(string key)",
     "SharedValueGetInt32's key is string"),
    ("game", "a packet as IntPtr", "PacketWriteInt32(PacketHandle packet, int value)",
     "PacketWriteInt32(IntPtr packet, int value)", "PacketWriteInt32's packet is IntPtr"),
    ("game", "best-fit mapping", "CharSet = CharSet.Ansi, BestFitMapping = false)]\n        internal static extern void PacketWriteWideString",
     "CharSet = CharSet.Ansi)]\n        internal static extern void PacketWriteWideString", "without best-fit"),
    ("link", "size_t as uint", "KxLinkPacketWriteText(LinkPacketHandle packet, byte[] bytes, UIntPtr length)",
     "KxLinkPacketWriteText(LinkPacketHandle packet, byte[] bytes, uint length)",
     "KxLinkPacketWriteText's length is uint"),
    ("link", "a missing function", "KxLinkListQueued(", "KxLinkListQueuedCount(",
     "imports KxLinkListQueued 0 times"),
    ("link", "a cdecl callback", "[UnmanagedFunctionPointer(CallingConvention.Winapi)]",
     "[UnmanagedFunctionPointer(CallingConvention.Cdecl)]", "CallingConvention Cdecl"),
    ("link", "a struct member of the wrong size", "internal UIntPtr SenderNameLength;",
     "internal uint SenderNameLength;", "NativeMessage holds"),
    ("link", "an ANSI buffer", "CharSet = CharSet.Unicode)]\n        internal static extern int KxLinkPacketReadWideUtf16",
     ")]\n        internal static extern int KxLinkPacketReadWideUtf16", "needs CharSet.Unicode"),
]


def self_test(texts, check):
    faults = []
    for source, label, old, new, named in MUTATIONS:
        if old not in texts[source]:
            faults.append(f"the check's case \"{label}\" no longer matches {source}")
            continue
        changed = dict(texts, **{source: texts[source].replace(old, new, 1)})
        found = check(changed)
        if not any(named in fault for fault in found):
            faults.append(f"sources with {label} were not refused naming \"{named}\": {found}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    for option in ("--cs", "--game-imports", "--link-imports", "--def", "--header", "--link-def",
                   "--link-header", "--assembly", "--netstandard", "--ikdasm", "--mcs", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    functions = def_functions(read(args.__dict__["def"]))
    prototypes = header_prototypes(read(args.header), "KXAGENT_API")
    link_text = read(args.link_header)
    link_names = def_names(read(args.link_def))
    link_prototypes = header_prototypes(link_text, "KXLINK_API")
    structs = header_structs(link_text)
    faults = [f"the .def's {f} has no prototype of the header's calling convention"
              for f in list(functions) + sorted(link_names)
              if f not in prototypes and f not in link_prototypes]
    if faults:
        print("\n".join(faults))
        return 1
    texts = {"plain": read(args.cs), "game": read(args.game_imports), "link": read(args.link_imports)}

    def check(sources):
        return (check_plain(sources["plain"], functions, prototypes) +
                check_game(sources["game"], functions, prototypes) +
                check_link(sources["link"], link_names, link_prototypes, structs))

    compiled, output = compile_plain(args.mcs, args.cs, args.work)
    if not compiled:
        faults.append("mcs refuses KxAgent.cs on its own:\n" + output)
    faults += check(texts) + self_test(texts, check)
    faults += surface_faults(args.assembly, args.netstandard, args.ikdasm)
    if faults:
        print("the C# binding:\n  " + "\n  ".join(faults))
        return 1
    print(f"the C# binding imports all {len(functions)} functions of kxagent.dll twice (plain and "
          f"with SafeHandles) and {len(link_names) - len(LINK_UNBOUND)} of kxlink.dll with the "
          f"headers' types, and uses .NET Standard 2.0 alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
