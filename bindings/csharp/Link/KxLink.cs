using System;
using KxAgent.Native;

namespace KxAgent.Link
{
    /// <summary>The roles of the family, each with its agent name.</summary>
    public enum Role
    {
        /// <summary>The IM client, "kx_im_name_".</summary>
        Im = 0,
        /// <summary>The launcher, "kx_vnlauncher_name_".</summary>
        Launcher = 1,
        /// <summary>A game, "kx_vngame_&lt;suffix&gt;_name_".</summary>
        Game = 2,
    }

    /// <summary>What kxlink.dll tells without an agent. Threads: any.</summary>
    public static class KxLink
    {
        /// <summary>The region every agent of a desktop meets in.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public const string CenterName = "kx_center_name_";

        /// <summary>The loaded kxlink.dll's version, such as "1.0.0".</summary>
        /// <remarks>Threads: any thread.</remarks>
        public static string Version
        {
            get { return NarrowText.Utf8At(LinkImports.KxLinkVersion()); }
        }

        /// <summary>kxlink.dll's words for a result.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public static string ResultText(LinkResult result)
        {
            return NarrowText.Utf8At(LinkImports.KxLinkResultText((int)result));
        }

        /// <summary>
        /// The agent name of a role: a game's with the suffix's UTF-8 bytes
        /// (the suffix is ignored, and may be null, for the other roles).
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public static string RoleName(Role role, string suffix)
        {
            byte[] bytes = NarrowText.Terminated(suffix);
            return Results.Utf8((byte[] buffer, UIntPtr size, out UIntPtr needed) =>
                                    LinkImports.KxLinkRoleName((int)role, bytes, buffer, size, out needed),
                                "KxLinkRoleName");
        }
    }
}
