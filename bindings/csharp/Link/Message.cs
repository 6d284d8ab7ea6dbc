using System;
using KxAgent.Native;

namespace KxAgent.Link
{
    /// <summary>What reaches a receiver.</summary>
    public enum MessageKind
    {
        /// <summary>A one-way post: <see cref="Message.Reply"/> is null.</summary>
        Post = 0,
        /// <summary>
        /// A request: fill <see cref="Message.Reply"/>, which goes back as the receiver leaves it.
        /// </summary>
        Request = 1,
        /// <summary>
        /// Another start tried to open this agent's name; the packet holds one empty wide text.
        /// </summary>
        Wake = 2,
    }

    /// <summary>
    /// Called on the agent's opening thread for each message, while that
    /// thread pumps (<see cref="LinkAgent.Pump"/>) or runs a message loop. It
    /// may call any member of the binding except <see cref="LinkAgent.Dispose"/>
    /// of its own agent, a request to the agent that sent the message included.
    /// An exception it throws does not enter kxlink.dll: the agent keeps the
    /// first one and its next <see cref="LinkAgent.Pump"/> throws it.
    /// </summary>
    public delegate void Receiver(Message message);

    /// <summary>
    /// A message as a receiver sees it. Its packets are kxlink.dll's and live
    /// only while the receiver runs: afterwards they throw
    /// <see cref="ObjectDisposedException"/>; <see cref="LinkPacket.CopyFrom"/>
    /// keeps one.
    /// </summary>
    public sealed class Message
    {
        internal Message(NativeMessage message)
        {
            Kind = (MessageKind)message.Kind;
            SenderNode = message.SenderNode;
            byte[] name = new byte[(int)message.SenderNameLength.ToUInt64()];
            if (name.Length > 0)
            {
                System.Runtime.InteropServices.Marshal.Copy(message.SenderName, name, 0, name.Length);
            }
            SenderName = NarrowText.Decode(name);
            Packet = LinkPacket.View(message.Packet);
            Reply = LinkPacket.View(message.Reply);
        }

        /// <summary>A post, a request or a wake.</summary>
        /// <remarks>Threads: the receiver's thread, while the receiver runs.</remarks>
        public MessageKind Kind { get; private set; }

        /// <summary>The sender's registry node, its identity in the region; 0 for a wake.</summary>
        /// <remarks>Threads: the receiver's thread, while the receiver runs.</remarks>
        public int SenderNode { get; private set; }

        /// <summary>
        /// The sender's agent name; "" for a wake or a sender that left before its message was
        /// read.
        /// </summary>
        /// <remarks>Threads: the receiver's thread, while the receiver runs.</remarks>
        public string SenderName { get; private set; }

        /// <summary>The message's packet, read-only.</summary>
        /// <remarks>Threads: the receiver's thread, while the receiver runs.</remarks>
        public LinkPacket Packet { get; private set; }

        /// <summary>For a request, the reply to fill (it starts empty); else null.</summary>
        /// <remarks>Threads: the receiver's thread, while the receiver runs.</remarks>
        public LinkPacket Reply { get; private set; }

        internal void End()
        {
            Packet.EndView();
            if (Reply != null)
            {
                Reply.EndView();
            }
        }
    }
}
