namespace KxAgent.Link
{
    /// <summary>kxlink.dll's results, as <see cref="LinkException.Result"/> reports them.</summary>
    public enum LinkResult
    {
        /// <summary>The call did what it should.</summary>
        Ok = 0,
        /// <summary>A pointer argument that must not be null was null.</summary>
        NullArgument = 1,
        /// <summary>The agent was closed or the packet destroyed.</summary>
        ClosedHandle = 2,
        /// <summary>A text did not fit its buffer (the binding retries with a larger one).</summary>
        BufferTooSmall = 3,
        /// <summary>
        /// An agent name longer than 1024 bytes, or a region name longer than 63 UTF-16 units.
        /// </summary>
        NameTooLong = 4,
        /// <summary>A name or a text to be stored as UTF-16 is not valid UTF-8.</summary>
        InvalidUtf8 = 5,
        /// <summary>
        /// An argument outside its range: an unknown role, an index past the end of a list.
        /// </summary>
        InvalidArgument = 6,
        /// <summary>Closing or pumping on another thread than the opening one.</summary>
        WrongThread = 7,
        /// <summary>Closing an agent from inside its own receiver.</summary>
        Busy = 8,
        /// <summary>A live agent holds the name: it was brought to the front and woken.</summary>
        NameHeld = 9,
        /// <summary>
        /// The region's mutex, its mapping or the agent window could not be made, or the region has
        /// no room.
        /// </summary>
        OpenFailed = 10,
        /// <summary>No agent is registered under the peer's name.</summary>
        NoSuchAgent = 11,
        /// <summary>The peer is registered but its window is gone.</summary>
        PeerGone = 12,
        /// <summary>No room in the region, or in the peer's window message queue.</summary>
        NotQueued = 13,
        /// <summary>The peer did not answer within the time-out, or its thread is hung.</summary>
        TimedOut = 14,
        /// <summary>The peer answered without a reply that could be read.</summary>
        NoReply = 15,
        /// <summary>The key is not in the store.</summary>
        NotFound = 16,
        /// <summary>The value is of another kind.</summary>
        WrongKind = 17,
        /// <summary>The packet has no further value.</summary>
        EndOfPacket = 18,
        /// <summary>A received packet is read-only.</summary>
        ReadOnly = 19,
        /// <summary>The text or packet is larger than the format can carry.</summary>
        TooLarge = 20,
        /// <summary>Memory ran out, or the process has 1024 agents open.</summary>
        OutOfMemory = 21,
        /// <summary>An unexpected failure inside kxlink.dll.</summary>
        InternalError = 22,
    }
}
