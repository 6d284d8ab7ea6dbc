#!/usr/bin/env python3
"""Holds the C# binding to the DLL's contract: it compiles with mcs, and
every import names an ordinal of the .def with the header's types, marshalled
as the DLL needs (one-byte booleans, library-owned text results as IntPtr,
ANSI texts given, LauncherStart's parameters in UTF-8). Every function of
the .def is imported exactly once.

  check_csharp_binding.py --cs KxAgent.cs --def kxagent.def --header kxagent.h
                          --mcs mcs --work <folder>

A run also checks the checker: copies of the binding with one known fault
each must be refused, each naming its fault."""
import argparse
import os
import re
import subprocess
import sys

# The header's C types as the binding must declare them.
PARAMETER_TYPES = {
    "int32_t": "int",
    "uint32_t": "uint",
    "int64_t": "long",
    "const char*": "string",
    "struct KxPacket*": "IntPtr",
    "const struct KxPacket*": "IntPtr",
}
RESULT_TYPES = {
    "void": "void",
    "bool": "bool",
    "int32_t": "int",
    "int64_t": "long",
    "const char*": "IntPtr",
    "struct KxPacket*": "IntPtr",
}
# Parameters that the header names as UTF-8 rather than the ANSI code page.
UTF8_PARAMETERS = {("LauncherStart", "parameters")}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def def_functions(text):
    """The .def's functions, each with its ordinals (the first one its own)."""
    functions = {}
    for name, ordinal in re.findall(r"^\s+(\w+) @(\d+) NONAME", text, re.M):
        functions.setdefault(name, []).append(int(ordinal))
    for target, ordinal in re.findall(r"^\s+\w+\s*=\s*(\w+) @(\d+) NONAME", text, re.M):
        functions.setdefault(target, []).append(int(ordinal))
    return functions


def header_prototypes(text):
    """Function name -> (result type, [(parameter type, parameter name)])."""
    prototypes = {}
    pattern = r"KXAGENT_API\s+([\w\s\*]+?)\s*\b(\w+)\(([^)]*)\);"
    for result, name, parameters in re.findall(pattern, text):
        result = re.sub(r"\s+", " ", result).replace(" *", "*").strip()
        params = []
        if parameters.strip() != "void":
            for parameter in parameters.split(","):
                parameter = re.sub(r"\s+", " ", parameter).strip()
                match = re.fullmatch(r"(.*?)\s*\b(\w+)", parameter)
                params.append((match.group(1).replace(" *", "*"), match.group(2)))
        prototypes[name] = (result, params)
    return prototypes


def csharp_imports(text):
    """The binding's imports: ordinal, attributes, result, name, parameters."""
    pattern = (r"\[DllImport\(([^\]]*)\)\]\s*(\[return:\s*MarshalAs\(UnmanagedType\.(\w+)\)\]\s*)?"
               r"(public|internal|private)?\s*static\s+extern\s+(\w+)\s+(\w+)\s*"
               r"\(((?:[^()]|\([^()]*\))*)\)\s*;")
    imports = []
    for attributes, _, result_marshal, access, result, name, parameters in re.findall(
            pattern, text, re.S):
        ordinal = re.search(r'EntryPoint\s*=\s*"#(\d+)"', attributes)
        params = []
        for parameter in filter(None, (p.strip() for p in parameters.split(","))):
            marshal = re.match(r"\[MarshalAs\(UnmanagedType\.(\w+)\)\]\s*", parameter)
            rest = parameter[marshal.end():] if marshal else parameter
            type_name, parameter_name = rest.split()
            params.append((type_name, parameter_name, marshal.group(1) if marshal else None))
        imports.append({
            "ordinal": int(ordinal.group(1)) if ordinal else None,
            "ansi": re.search(r"CharSet\s*=\s*CharSet\.Ansi", attributes) is not None,
            "result_marshal": result_marshal or None,
            "access": access or "private",
            "result": result,
            "name": name,
            "params": params,
        })
    return imports


def check_import(entry, by_ordinal, prototypes, text):
    """The faults of one import, in words."""
    faults = []
    name = entry["name"]
    if entry["ordinal"] is None:
        return [f"{name} names no ordinal as its entry point"]
    function = by_ordinal.get(entry["ordinal"])
    if function is None:
        return [f"{name} imports #{entry['ordinal']}, which the .def does not export"]
    result, params = prototypes[function]
    expected_name = function + "Pointer" if result == "const char*" else function
    if name != expected_name:
        faults.append(f"#{entry['ordinal']} is {function} but is imported as {name}")
    if entry["result"] != RESULT_TYPES[result]:
        faults.append(f"{name} returns {entry['result']}, the header's {result} is "
                      f"{RESULT_TYPES[result]}")
    if result == "bool" and entry["result_marshal"] != "U1":
        faults.append(f"{name}'s bool result is not marshalled as one byte (U1)")
    if entry["access"] != "public":
        faults.append(f"{name} is not public")
    if result == "const char*" and not re.search(
            r"public\s+static\s+string\s+" + function + r"\s*\(", text):
        faults.append(f"{function} has no public wrapper that copies its text")
    if len(entry["params"]) != len(params):
        faults.append(f"{name} takes {len(entry['params'])} arguments, the header "
                      f"{len(params)}")
        return faults
    for (cs_type, cs_name, marshal), (c_type, c_name) in zip(entry["params"], params):
        if cs_type != PARAMETER_TYPES[c_type]:
            faults.append(f"{name}'s {cs_name} is {cs_type}, the header's {c_type} is "
                          f"{PARAMETER_TYPES[c_type]}")
        if c_type == "const char*":
            utf8 = (function, c_name) in UTF8_PARAMETERS
            if utf8 and marshal != "LPUTF8Str":
                faults.append(f"{name}'s {cs_name} is UTF-8 and needs LPUTF8Str")
            if not utf8 and (marshal is not None or not entry["ansi"]):
                faults.append(f"{name}'s {cs_name} must go in the ANSI code page "
                              f"(CharSet.Ansi, no other marshalling)")
    return faults


def check_binding(text, functions, prototypes):
    by_ordinal = {ordinal: f for f, ordinals in functions.items() for ordinal in ordinals}
    faults = []
    if not re.search(r"public\s+static\s+class\s+\w+", text):
        faults.append("the binding's class is not public")
    if not re.search(r"Target runtimes: .*\.NET", text):
        faults.append("the binding names no target runtime")
    imports = csharp_imports(text)
    imported = {}
    for entry in imports:
        faults += check_import(entry, by_ordinal, prototypes, text)
        function = by_ordinal.get(entry["ordinal"])
        if function is not None:
            imported.setdefault(function, []).append(entry["name"])
    for function in sorted(functions):
        count = len(imported.get(function, []))
        if count != 1:
            faults.append(f"{function} is imported {count} times, not once")
    return faults, len(imports)


def compile_binding(mcs, source, work):
    out = os.path.join(work, "KxAgent.dll")
    run = subprocess.run([mcs, "-target:library", "-warnaserror", "-out:" + out, source],
                         capture_output=True, text=True)
    return run.returncode == 0, run.stdout + run.stderr


# One known fault each, as a change of the binding's text; the checker must
# name it.
MUTATIONS = [
    ("a four-byte bool", "[return: MarshalAs(UnmanagedType.U1)]\n        public static extern bool AgentIsConnected",
     "public static extern bool AgentIsConnected", "AgentIsConnected's bool result"),
    ("a wrong ordinal", 'EntryPoint = "#45"', 'EntryPoint = "#44"', "AgentIsImAlive"),
    ("a string result", "public static extern IntPtr AgentGetNamePointer()",
     "public static extern string AgentGetNamePointer()", "AgentGetNamePointer returns string"),
    ("a 32-bit value for a 64-bit one", "PacketWriteInt64(IntPtr packet, long value)",
     "PacketWriteInt64(IntPtr packet, int value)", "PacketWriteInt64's value is int"),
    ("ANSI launcher parameters", "[MarshalAs(UnmanagedType.LPUTF8Str)] string parameters",
     "string parameters", "needs LPUTF8Str"),
    ("an internal class", "public static class Kx", "internal static class Kx",
     "class is not public"),
]


def self_test(text, functions, prototypes):
    faults = []
    for label, old, new, named in MUTATIONS:
        if old not in text:
            faults.append(f"the check's case \"{label}\" no longer matches the binding")
            continue
        found, _ = check_binding(text.replace(old, new, 1), functions, prototypes)
        if not any(named in fault for fault in found):
            faults.append(f"a binding with {label} was not refused naming \"{named}\": {found}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    for option in ("--cs", "--def", "--header", "--mcs", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    text = read(args.cs)
    functions = def_functions(read(args.__dict__["def"]))
    prototypes = header_prototypes(read(args.header))
    faults = [f"the .def's {f} has no prototype in the header"
              for f in functions if f not in prototypes]
    if faults:
        print("\n".join(faults))
        return 1
    compiled, output = compile_binding(args.mcs, args.cs, args.work)
    if not compiled:
        faults.append("mcs refuses the binding:\n" + output)
    found, count = check_binding(text, functions, prototypes)
    faults += found + self_test(text, functions, prototypes)
    if faults:
        print("the C# binding:\n  " + "\n  ".join(faults))
        return 1
    print(f"the C# binding compiles and imports all {len(functions)} functions "
          f"({count} imports) by ordinal with the header's types")
    return 0


if __name__ == "__main__":
    sys.exit(main())
