using System;

namespace KxAgent
{
    /// <summary>
    /// A failure reported by kxagent.dll or kxlink.dll. kxagent.dll tells
    /// only that a call failed; <see cref="Link.LinkException"/>, derived from
    /// this class, carries kxlink.dll's reason.
    /// </summary>
    public class KxAgentException : Exception
    {
        /// <summary>A failure described by <paramref name="message"/>.</summary>
        public KxAgentException(string message) : base(message)
        {
        }
    }
}
