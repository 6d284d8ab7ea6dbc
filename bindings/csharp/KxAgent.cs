// kxagent.dll for C#: every one of its 41 functions, bound by ordinal, as
// plain imports (the classes GameAgent, Packet, SharedValues and Launcher of
// this assembly offer the same with SafeHandles and UTF-8 narrow texts).
//
// Target runtimes: .NET Standard 2.0, so .NET Framework 4.7.2 and later,
// .NET Core 2.0 and later, .NET 5 and later, and C# game engines. The
// process loads the kxagent.dll of its own architecture, x64 or x86 (AnyCPU
// runs as x64 on 64-bit Windows unless "Prefer 32-bit" is set).
// Either add this file to the project, with kxagent.dll beside the
// executable, or reference the KxAgent NuGet package, which carries both.
//
// The rules the declarations follow (include/kxagent.h documents each
// function, share/doc/kxagent/docs/calling.md the texts and threads):
// - Every import names its ordinal (EntryPoint = "#N"): the DLL exports no
//   names.
// - The calling convention is the platform's standard one (Winapi: stdcall
//   on x86, the one convention of x64).
// - Booleans are one byte: every bool result and argument is marshalled as
//   UnmanagedType.U1, never as the four-byte default.
// - Text results belong to the library: the import returns IntPtr (the
//   *Pointer functions) and the wrapper of the same name without "Pointer"
//   copies the text, in the ANSI code page, before the same thread calls the
//   same function again.
// - Texts given are ANSI (CharSet.Ansi), except LauncherStart's parameters,
//   which are UTF-8.
// - A packet is an IntPtr made by PacketCreate and freed by PacketDestroy.
using System;
using System.Runtime.InteropServices;

namespace KxAgent
{
    /// <summary>
    /// kxagent.dll's 41 functions as plain imports, by ordinal; see
    /// include/kxagent.h for each. Threads: as docs/calling.md tells per
    /// ordinal.
    /// </summary>
    public static class Kx
    {
        /// <summary>The DLL's file name.</summary>
        public const string Dll = "kxagent.dll";

        const CallingConvention Convention = CallingConvention.Winapi;

        /// <summary>The command id of a new or emptied packet (0xDEADBEEF).</summary>
        public const int InvalidCommand = unchecked((int)0xDEADBEEF);

        /// <summary>
        /// The window message of a wake: another start of this game tried to
        /// connect under its name. Bring the main window to the front.
        /// </summary>
        public const int WmAgentWake = 1046;

        // ---- Agent connection and inbox ----

        /// <summary>
        /// Ordinal 1: connects as "kx_vngame_&lt;pid&gt;_name_"; 0 connected, 1 a live agent holds
        /// the name (it was woken), -1 failure.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#1", ExactSpelling = true)]
        public static extern int AgentConnectByProcessId();

        /// <summary>
        /// Ordinal 2: connects with the suffix in the ANSI code page; results as ordinal 1.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#2", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern int AgentConnectByString(string suffix);

        /// <summary>Ordinal 3: connects with the suffix "a_b_c_d"; results as ordinal 1.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#3", ExactSpelling = true)]
        public static extern int AgentConnectByQuad(uint a, uint b, uint c, uint d);

        /// <summary>Ordinal 4: disconnects and empties the inbox.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#4", ExactSpelling = true)]
        public static extern void AgentDisconnect();

        /// <summary>Ordinal 5: true while connected with a live agent window.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#5", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentIsConnected();

        /// <summary>
        /// Ordinal 10: moves the oldest received packet into the destination; false when the inbox
        /// is empty.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#10", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentPopMessage(IntPtr destination);

        /// <summary>Ordinal 49: the library's text of the agent name; see AgentGetName.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#49", ExactSpelling = true)]
        public static extern IntPtr AgentGetNamePointer();
        /// <summary>The full agent name, or "" when not connected.</summary>
        public static string AgentGetName() { return Text(AgentGetNamePointer()); }

        // ---- Peer operations ----

        /// <summary>Ordinal 6: posts the packet to the IM client; true when it was queued.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#6", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentPostToIm(IntPtr packet);

        /// <summary>Ordinal 7: posts the packet to the launcher; true when it was queued.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#7", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentPostToLauncher(IntPtr packet);

        /// <summary>
        /// Ordinal 8: sends the request to the IM client and waits (20 s at most); true when the
        /// reply was read.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#8", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentSendToIm(IntPtr request, IntPtr reply);

        /// <summary>
        /// Ordinal 9: sends the request to the launcher and waits (20 s at most); true when the
        /// reply was read.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#9", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentSendToLauncher(IntPtr request, IntPtr reply);

        /// <summary>Ordinal 45: true when the IM client is registered and its window exists.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#45", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentIsImAlive();

        /// <summary>Ordinal 46: true when the launcher is registered and its window exists.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#46", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentIsLauncherAlive();

        // ---- Packets ----

        /// <summary>
        /// Ordinal 11: a new packet (IntPtr.Zero when memory is exhausted); free it with
        /// PacketDestroy.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#11", ExactSpelling = true)]
        public static extern IntPtr PacketCreate();

        /// <summary>Ordinal 12: frees the packet.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#12", ExactSpelling = true)]
        public static extern void PacketDestroy(IntPtr packet);

        /// <summary>Ordinal 13: sets the command id.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#13", ExactSpelling = true)]
        public static extern void PacketSetCommand(IntPtr packet, int command);

        /// <summary>Ordinal 14: the command id.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#14", ExactSpelling = true)]
        public static extern int PacketGetCommand(IntPtr packet);

        /// <summary>Ordinal 15: appends a 32-bit value.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#15", ExactSpelling = true)]
        public static extern void PacketWriteInt32(IntPtr packet, int value);

        /// <summary>Ordinal 17: appends a 64-bit value.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#17", ExactSpelling = true)]
        public static extern void PacketWriteInt64(IntPtr packet, long value);

        /// <summary>Ordinal 19: appends a narrow text, in the ANSI code page as marshalled here.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#19", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern void PacketWriteString(IntPtr packet, string text);

        /// <summary>Ordinal 20: appends a text in the ANSI code page, stored as UTF-16.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#20", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern void PacketWriteWideString(IntPtr packet, string text);

        /// <summary>Ordinal 21: the next value if it is a 32-bit value, else 0.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#21", ExactSpelling = true)]
        public static extern int PacketReadInt32(IntPtr packet);

        /// <summary>Ordinal 23: the next value if it is a 64-bit value, else 0.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#23", ExactSpelling = true)]
        public static extern long PacketReadInt64(IntPtr packet);

        // Points into the packet: valid until the packet's values change.
        /// <summary>
        /// Ordinal 25: a pointer into the packet, valid until its values change; see
        /// PacketReadString.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#25", ExactSpelling = true)]
        public static extern IntPtr PacketReadStringPointer(IntPtr packet);
        /// <summary>
        /// The next value as a narrow text read in the ANSI code page ("" when it is none).
        /// </summary>
        public static string PacketReadString(IntPtr packet) { return Text(PacketReadStringPointer(packet)); }

        /// <summary>
        /// Ordinal 26: the library's text of the next wide value; see PacketReadWideString.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#26", ExactSpelling = true)]
        public static extern IntPtr PacketReadWideStringPointer(IntPtr packet);
        /// <summary>
        /// The next value as a wide text, converted to the ANSI code page ("" when it is none).
        /// </summary>
        public static string PacketReadWideString(IntPtr packet) { return Text(PacketReadWideStringPointer(packet)); }

        // ---- Shared values ----

        /// <summary>Ordinal 27: true when the key is in the shared store.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#27", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool SharedValueExists(string key);

        /// <summary>Ordinal 28: removes the key; true when it was there.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#28", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool SharedValueRemove(string key);

        /// <summary>Ordinal 29: stores a 32-bit value under the key.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#29", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern void SharedValueSetInt32(string key, int value);

        /// <summary>Ordinal 31: stores a 64-bit value under the key.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#31", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern void SharedValueSetInt64(string key, long value);

        /// <summary>Ordinal 33: stores a narrow text under the key.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#33", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern void SharedValueSetString(string key, string value);

        /// <summary>Ordinal 34: stores a text in the ANSI code page as UTF-16 under the key.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#34", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern void SharedValueSetWideString(string key, string value);

        /// <summary>Ordinal 35: the key's 32-bit value, else 0.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#35", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern int SharedValueGetInt32(string key);

        /// <summary>Ordinal 37: the key's 64-bit value, else 0.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#37", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern long SharedValueGetInt64(string key);

        /// <summary>
        /// Ordinal 39: the library's text of the key's narrow value; see SharedValueGetString.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#39", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern IntPtr SharedValueGetStringPointer(string key);
        /// <summary>The key's narrow text, else "".</summary>
        public static string SharedValueGetString(string key) { return Text(SharedValueGetStringPointer(key)); }

        /// <summary>
        /// Ordinal 40: the library's text of the key's wide value; see SharedValueGetWideString.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#40", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        public static extern IntPtr SharedValueGetWideStringPointer(string key);
        /// <summary>The key's wide text in the ANSI code page, else "".</summary>
        public static string SharedValueGetWideString(string key) { return Text(SharedValueGetWideStringPointer(key)); }

        // ---- Launcher ----

        /// <summary>Ordinal 41: the library's text; see LauncherGetExePath.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#41", ExactSpelling = true)]
        public static extern IntPtr LauncherGetExePathPointer();
        /// <summary>The launcher executable's full path, or "".</summary>
        public static string LauncherGetExePath() { return Text(LauncherGetExePathPointer()); }

        /// <summary>Ordinal 42: the library's text; see LauncherGetInstallDir.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#42", ExactSpelling = true)]
        public static extern IntPtr LauncherGetInstallDirPointer();
        /// <summary>The launcher's install directory, or "".</summary>
        public static string LauncherGetInstallDir() { return Text(LauncherGetInstallDirPointer()); }

        /// <summary>Ordinal 43: the library's text; see LauncherGetImExePath.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#43", ExactSpelling = true)]
        public static extern IntPtr LauncherGetImExePathPointer();
        /// <summary>The IM client executable's full path, or "".</summary>
        public static string LauncherGetImExePath() { return Text(LauncherGetImExePathPointer()); }

        /// <summary>Ordinal 44: the library's text; see LauncherGetBinDir.</summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#44", ExactSpelling = true)]
        public static extern IntPtr LauncherGetBinDirPointer();
        /// <summary>The launcher's bin directory, or "".</summary>
        public static string LauncherGetBinDir() { return Text(LauncherGetBinDirPointer()); }

        /// <summary>
        /// Ordinal 47: starts the launcher with "&lt;parameters&gt; -c &lt;text in base64&gt;";
        /// true when the shell started it.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#47", ExactSpelling = true,
                   CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool LauncherStart([MarshalAs(UnmanagedType.LPUTF8Str)] string parameters,
                                                string text);

        // ---- Message pump ----

        /// <summary>
        /// Ordinal 48: dispatches one window message of the calling thread; false when none waits.
        /// </summary>
        [DllImport(Dll, CallingConvention = Convention, EntryPoint = "#48", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentPumpMessage();

        // A library-owned text as a string in the ANSI code page; "" for null.
        static string Text(IntPtr text)
        {
            return Marshal.PtrToStringAnsi(text) ?? "";
        }
    }
}
