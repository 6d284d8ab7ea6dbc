#!/usr/bin/env python3
"""Checks the NuGet package as a .NET project gets it: Debian's nuget
installs it from a local folder; the installed package holds the assembly,
the native DLLs (the build's own bytes), the targets files, the licence and
the README, at the release's version; a program built against the installed
assembly, with the DLLs of runtimes/ beside it, runs under the .NET runtime;
and the targets file, evaluated by xbuild, copies the x64 DLLs for the .NET
Framework builds that run as x64 and the x86 ones (runtimes/win-x86/, the
x86 build's bytes) for those that run as x86, and leaves projects alone that
NuGet serves itself.

  check_nuget_package.py --nupkg <KxAgent.<version>.nupkg> --version <version>
      --bin <folder of the build's DLLs> --x86-bin <folder of the x86 build's DLLs>
      --consumer <PackageConsumer.cs>
      --work <folder> --nuget <nuget> --xbuild <xbuild> --mcs <mcs>
      --flag=<mcs flag>... -- <command that runs a .NET program>..."""
import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import zipfile

RUNTIME_CONFIG = ('{"runtimeOptions":{"framework":'
                  '{"name":"Microsoft.NETCore.App","version":"2.0.0"}}}\n')
PROBE = """<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003" DefaultTargets="Show">
  <Import Project="{targets}" />
  <Target Name="PrepareForBuild" />
  <Target Name="Show" DependsOnTargets="PrepareForBuild">
    <Message Importance="high" Condition="'@(None)' != ''"
             Text="copies %(None.Identity) as %(None.Link) %(None.CopyToOutputDirectory)" />
  </Target>
</Project>
"""
X64 = ["copies runtimes/win-x64/native/kxagent.dll as kxagent.dll PreserveNewest",
       "copies runtimes/win-x64/native/kxlink.dll as kxlink.dll PreserveNewest"]
X86 = ["copies runtimes/win-x86/native/kxagent.dll as kxagent.dll PreserveNewest",
       "copies runtimes/win-x86/native/kxlink.dll as kxlink.dll PreserveNewest"]
FRAMEWORK = "TargetFrameworkIdentifier=.NETFramework"
# (properties of the project, what the targets file does)
TARGET_CASES = [
    (f"{FRAMEWORK};PlatformTarget=x64;OutputType=Exe", X64),
    (f"{FRAMEWORK};PlatformTarget=AnyCPU;Prefer32Bit=false;OutputType=WinExe", X64),
    (f"{FRAMEWORK};PlatformTarget=AnyCPU;Prefer32Bit=true;OutputType=Library", X64),
    (f"{FRAMEWORK};PlatformTarget=AnyCPU;Prefer32Bit=true;OutputType=Exe", X86),
    (f"{FRAMEWORK};PlatformTarget=x86;OutputType=Exe", X86),
    (f"{FRAMEWORK};PlatformTarget=x64;RuntimeIdentifier=win-x64", []),
    ("TargetFrameworkIdentifier=.NETCoreApp;PlatformTarget=x64", []),
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def install(args):
    """Installs the package into <work>/packages; returns its folder."""
    home = os.path.join(args.work, "home")
    os.makedirs(home)
    run = subprocess.run([args.nuget, "install", "KxAgent", "-Version", args.version,
                          "-Source", os.path.dirname(os.path.abspath(args.nupkg)),
                          "-OutputDirectory", os.path.join(args.work, "packages"),
                          "-NonInteractive", "-NoCache"],
                         capture_output=True, text=True, env=dict(os.environ, HOME=home))
    if run.returncode != 0:
        sys.exit(f"nuget install failed:\n{run.stdout}{run.stderr}")
    return os.path.join(args.work, "packages", f"KxAgent.{args.version}")


def contents(args, package):
    for name in ("lib/netstandard2.0/KxAgent.Net.dll", "lib/netstandard2.0/KxAgent.Net.xml",
                 "build/KxAgent.targets", "buildTransitive/KxAgent.targets", "LICENSE.txt",
                 "README.md"):
        check(os.path.isfile(os.path.join(package, name)), f"the package lacks {name}")
    for rid, built in (("win-x64", args.bin), ("win-x86", args.x86_bin)):
        for dll in ("kxagent.dll", "kxlink.dll"):
            installed = os.path.join(package, f"runtimes/{rid}/native", dll)
            check(os.path.isfile(installed) and filecmp.cmp(installed, os.path.join(built, dll), shallow=False),
                  f"runtimes/{rid}/native/{dll} is not the build's {dll}")
    with zipfile.ZipFile(os.path.join(package, f"KxAgent.{args.version}.nupkg")) as installed:
        nuspec = installed.read("KxAgent.nuspec").decode("utf-8")
    check(f"<version>{args.version}</version>" in nuspec, f"the nuspec does not state version {args.version}")
    check('<license type="file">LICENSE.txt</license>' in nuspec, "the nuspec names no licence file")


def consumer(args, package):
    app = os.path.join(args.work, "app")
    os.makedirs(app)
    assembly = os.path.join(package, "lib/netstandard2.0/KxAgent.Net.dll")
    shutil.copy(assembly, app)
    for dll in ("kxagent.dll", "kxlink.dll"):
        shutil.copy(os.path.join(package, "runtimes/win-x64/native", dll), app)
    program = os.path.join(app, "PackageConsumer.exe")
    build = subprocess.run([args.mcs, *args.flag, "-target:exe", f"-r:{assembly}", f"-out:{program}",
                            args.consumer], capture_output=True, text=True)
    if build.returncode != 0:
        sys.exit(f"the consumer does not build against the package:\n{build.stdout}{build.stderr}")
    with open(os.path.join(app, "PackageConsumer.runtimeconfig.json"), "w") as f:
        f.write(RUNTIME_CONFIG)
    run = subprocess.run([*args.run, program], capture_output=True, text=True, encoding="utf-8",
                         errors="replace", timeout=120)
    printed = run.stdout.replace("\r\n", "\n").splitlines()
    expected = [f"assembly {args.version}", f"kxlink.dll {args.version}", "received 5 as sent",
                "packet 6 as written"]
    check(run.returncode == 0 and printed == expected,
          f"the consumer ended with {run.returncode} and printed {printed}{run.stderr}, not {expected}")


def targets(args, package):
    probe = os.path.join(args.work, "probe.proj")
    with open(probe, "w") as f:
        f.write(PROBE.format(targets=os.path.join(package, "build/KxAgent.targets")))
    for properties, expected in TARGET_CASES:
        run = subprocess.run([args.xbuild, "/nologo", "/v:minimal", f"/p:{properties}", probe],
                             capture_output=True, text=True)
        said = [re.sub(r"\s+", " ", line).strip() for line in run.stdout.splitlines()]
        said = [line.replace(package + "/build/../", "") for line in said
                if line.startswith("copies ") or "error" in line]
        said = [re.sub(r"^.*\berror ?:", "error:", line) for line in said]
        matches = len(said) == len(expected) and all(line.startswith(e) for line, e in zip(said, expected))
        check(matches, f"with {properties} the targets file said {said}, not {expected}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--nupkg", "--version", "--bin", "--x86-bin", "--consumer", "--work", "--nuget", "--xbuild",
                   "--mcs"):
        parser.add_argument(option, required=True)
    parser.add_argument("--flag", action="append", default=[])
    parser.add_argument("run", nargs="+")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    package = install(args)
    contents(args, package)
    consumer(args, package)
    targets(args, package)
    if failures:
        sys.exit("the NuGet package:\n  " + "\n  ".join(failures))
    print(f"nuget installs KxAgent {args.version}; a program runs against it; "
          f"the targets file holds in {len(TARGET_CASES)} cases")


if __name__ == "__main__":
    main()
