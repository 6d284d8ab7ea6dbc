namespace KxAgent.Link
{
    /// <summary>The kinds of value in packets and in the store.</summary>
    public enum ValueKind
    {
        /// <summary>A value without payload (<see cref="LinkPacket.WriteEmpty"/>).</summary>
        Empty = 0,
        /// <summary>A narrow text: bytes.</summary>
        Text = 1,
        /// <summary>A signed 32-bit integer.</summary>
        Int32 = 2,
        /// <summary>A signed 64-bit integer.</summary>
        Int64 = 3,
        /// <summary>A wide text: UTF-16.</summary>
        Wide = 4,
    }
}
