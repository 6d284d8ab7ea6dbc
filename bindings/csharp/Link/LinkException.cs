using KxAgent.Native;

namespace KxAgent.Link
{
    /// <summary>
    /// A call of kxlink.dll that failed: <see cref="Result"/> tells why, and
    /// the message names the operation and gives kxlink.dll's own words.
    /// </summary>
    public class LinkException : KxAgentException
    {
        /// <summary>The failure of <paramref name="operation"/> with <paramref name="result"/>.</summary>
        public LinkException(LinkResult result, string operation)
            : base(operation + ": " + KxLink.ResultText(result))
        {
            Result = result;
        }

        /// <summary>kxlink.dll's result.</summary>
        public LinkResult Result { get; private set; }
    }
}
