using KxAgent.Native;

namespace KxAgent
{
    /// <summary>
    /// The launcher's paths and its start, through kxagent.dll; no connection
    /// needed. The paths are found afresh on every call (the launcher's INI
    /// file, then its App Paths registry entry) and come back in the process's
    /// ANSI code page; "" means that nothing usable was found. Threads: any.
    /// </summary>
    public static class Launcher
    {
        /// <summary>The full path of the launcher's executable, or "".</summary>
        /// <remarks>Threads: any thread.</remarks>
        public static string ExePath
        {
            get { return NarrowText.AnsiAt(GameImports.LauncherGetExePath()); }
        }

        /// <summary>The launcher's install directory, or "".</summary>
        /// <remarks>Threads: any thread.</remarks>
        public static string InstallDir
        {
            get { return NarrowText.AnsiAt(GameImports.LauncherGetInstallDir()); }
        }

        /// <summary>The IM client's executable, or "".</summary>
        /// <remarks>Threads: any thread.</remarks>
        public static string ImExePath
        {
            get { return NarrowText.AnsiAt(GameImports.LauncherGetImExePath()); }
        }

        /// <summary>The launcher's bin directory, or "".</summary>
        /// <remarks>Threads: any thread.</remarks>
        public static string BinDir
        {
            get { return NarrowText.AnsiAt(GameImports.LauncherGetBinDir()); }
        }

        /// <summary>
        /// Starts the launcher with the command line "&lt;parameters&gt; -c
        /// &lt;text in base64&gt;" and does not wait: true when the shell
        /// reports that it started it, false when no launcher was found. The
        /// parameters go as UTF-8, the text as its UTF-8 bytes; either may be
        /// null (no text: no -c switch).
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public static bool TryStart(string parameters, string text)
        {
            return GameImports.LauncherStart(NarrowText.Terminated(parameters), NarrowText.Terminated(text));
        }
    }
}
