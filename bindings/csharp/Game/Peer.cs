namespace KxAgent
{
    /// <summary>The two agents that a game on kxagent.dll talks to.</summary>
    public enum Peer
    {
        /// <summary>The IM client, "kx_im_name_".</summary>
        Im,

        /// <summary>The launcher, "kx_vnlauncher_name_".</summary>
        Launcher,
    }
}
