// What the binding itself adds to the DLLs, in a region of the test's own:
// texts longer than the first buffer, bytes that are not text, UTF-16 beyond
// the BMP, results as exceptions with kxlink.dll's result, received packets
// that end with their receiver, a receiver's exception rethrown by Pump,
// closing on the wrong thread or inside the receiver, and time-outs.
using System;
using System.Reflection;
using System.Threading;
using KxAgent.Link;

namespace KxAgent.Tests
{
    internal static class BindingTest
    {
        const string Region = "kx_csharp_binding_test";
        static readonly string LongText = new string('x', 300) + " ✓ " + new string('y', 300);
        static readonly string Astral = "clef \U0001D11E, smile \U0001F600";

        static int Main()
        {
            return Check.Run("the C# binding's own behaviour", Test);
        }

        static void Test()
        {
            Versions();
            LinkPackets();
            GamePackets();
            using (LinkAgent agent = LinkAgent.Open("kx_csharp_binding_ünï_", null, Region))
            {
                Agent(agent);
                Store(agent.Store);
            }
            Receivers();
            Closing();
        }

        static void Versions()
        {
            string assembly = ((AssemblyInformationalVersionAttribute)Attribute.GetCustomAttribute(
                typeof(LinkAgent).Assembly, typeof(AssemblyInformationalVersionAttribute))).InformationalVersion;
            Check.Equal(assembly, KxLink.Version, "kxlink.dll's version is the assembly's");
            Check.Equal("kx_vngame_ünï_name_", KxLink.RoleName(Role.Game, "ünï"), "a game's name from a UTF-8 suffix");
            Check.Equal("kx_im_name_", KxLink.RoleName(Role.Im, null), "the IM client's name");
            Check.Throws(LinkResult.InvalidArgument, () => KxLink.RoleName((Role)7, null), "an unknown role");
            Check.That(KxLink.ResultText(LinkResult.TimedOut).Length > 0, "every result has words");
        }

        static void LinkPackets()
        {
            byte[] bytes = { 0x61, 0x00, 0xff, 0x62 };
            using (LinkPacket packet = new LinkPacket(77))
            {
                packet.WriteInt32(-1);
                packet.WriteInt64(long.MinValue);
                packet.WriteText(LongText);
                packet.WriteText(bytes);
                packet.WriteWide(Astral);
                packet.WriteWide(LongText);
                packet.WriteEmpty();
                Check.Equal(77, packet.Command, "the command");
                Check.Equal<ValueKind?>(ValueKind.Int32, packet.NextKind, "the first kind");
                Check.Throws(LinkResult.WrongKind, () => packet.ReadInt64(), "an int32 read as an int64");
                Check.Equal(-1, packet.ReadInt32(), "the int32 after a wrong read");
                Check.Equal(long.MinValue, packet.ReadInt64(), "the int64");
                Check.Equal(LongText, packet.ReadText(), "a narrow text longer than the first buffer");
                Check.Equal(Hex.Of(bytes), Hex.Of(packet.ReadTextBytes()), "bytes with a NUL, as given");
                Check.Equal(Astral, packet.ReadWide(), "UTF-16 with surrogate pairs");
                Check.Equal(LongText, packet.ReadWide(), "a wide text longer than the first buffer");
                Check.Equal<ValueKind?>(ValueKind.Empty, packet.NextKind, "the empty value");
                packet.Skip();
                Check.Equal<ValueKind?>(null, packet.NextKind, "the end");
                Check.Throws(LinkResult.EndOfPacket, () => packet.ReadInt32(), "a read at the end");
                Check.Throws(LinkResult.EndOfPacket, () => packet.Skip(), "a skip at the end");
                Check.Equal(packet.Length, packet.Position, "the end of a whole packet");
                packet.Rewind();
                Check.Equal(0L, packet.Position, "rewound");
                using (LinkPacket copy = new LinkPacket())
                {
                    copy.CopyFrom(packet);
                    Check.Equal(packet.Length, copy.Length, "the copy's size");
                    Check.Equal(-1, copy.ReadInt32(), "the copy's first value");
                }
                packet.Clear();
                Check.Equal(LinkPacket.InvalidCommand, packet.Command, "a cleared packet's command");
                Check.Equal(0L, packet.Length, "a cleared packet's size");
                packet.Dispose();
                Check.Throws<ObjectDisposedException>(() => packet.WriteInt32(1), "a disposed packet");
            }
        }

        // kxagent.dll's packets need no connection.
        static void GamePackets()
        {
            using (Packet packet = new Packet())
            {
                Check.Equal(Packet.InvalidCommand, packet.Command, "a new packet's command");
                packet.WriteString(LongText);
                packet.WriteString(new byte[] { 0xe4, 0x00, 0x41 });
                packet.WriteInt32(7);
                packet.WriteWideString("plain");
                Check.Equal(LongText, packet.ReadString(), "a long narrow text");
                Check.Equal("e4", Hex.Of(packet.ReadStringBytes()), "bytes up to the first 0 byte");
                Check.Equal("", packet.ReadWideString(), "an int32 read as a wide text: consumed");
                Check.Equal(0, packet.ReadInt32(), "the wide text read as an int32: 0");
                Check.Equal("plain", packet.ReadWideString(), "the wide text");
            }
        }

        static void Agent(LinkAgent agent)
        {
            Check.Equal("kx_csharp_binding_ünï_", agent.Name, "a UTF-8 agent name");
            using (AgentList agents = agent.ListAgents())
            {
                Check.Equal(1, agents.Count, "the region holds this agent alone");
                Check.Equal(agent.Name, agents[0].Name, "the listed name");
            }
            using (LinkPacket packet = new LinkPacket(1))
            {
                Check.Throws(LinkResult.NoSuchAgent, () => agent.Request("kx_nobody_", packet, packet, 100),
                             "a request to no agent");
                Check.Throws<ArgumentOutOfRangeException>(() => agent.Request(agent.Name, packet, packet, -1),
                                                          "a negative time-out");
            }
            Check.Throws(LinkResult.NameTooLong, () => LinkAgent.Open(new string('n', 1025), null, Region),
                         "a name of 1025 bytes");
            LinkAgent held;
            Check.That(!LinkAgent.TryOpen(agent.Name, null, out held, Region) && held == null, "a held name");
            Check.Throws(LinkResult.NameHeld, () => LinkAgent.Open(agent.Name, null, Region), "a held name, opened");
        }

        static void Store(LinkStore store)
        {
            store.SetText("long", LongText);
            store.SetWide("astral", Astral);
            store.SetText("bytes", new byte[] { 0xff, 0xfe });
            string text;
            Check.That(store.TryGetText("long", out text) && text == LongText, "a long stored text");
            Check.Equal(Astral, store.GetWide("astral"), "a stored wide text beyond the BMP");
            Check.Equal("fffe", Hex.Of(store.GetTextBytes("bytes")), "stored bytes");
            Check.That(!store.TryGetWide("absent", out text) && text == null, "an absent wide text");
            Check.Equal<ValueKind?>(null, store.Kind("absent"), "an absent key's kind");
            Check.That(!store.Remove("absent"), "removing an absent key");
            using (KeyList keys = store.ListKeys())
            {
                Check.Equal("astral,bytes,long", string.Join(",", keys), "every key, in order");
            }
        }

        // A receiver's exception comes out of Pump; the agent goes on; the
        // received packets end with the receiver; a received packet is read-only.
        static void Receivers()
        {
            LinkPacket kept = null;
            LinkPacket copy = new LinkPacket();
            using (LinkAgent target = LinkAgent.Open("kx_csharp_target_", message =>
            {
                kept = message.Packet;
                copy.CopyFrom(message.Packet);
                Check.Throws(LinkResult.ReadOnly, () => message.Packet.WriteInt32(1), "writing a received packet");
                if (message.Packet.Command == 13)
                {
                    throw new InvalidOperationException("thirteen");
                }
            }, Region))
            using (LinkAgent sender = LinkAgent.Open("kx_csharp_sender_", null, Region))
            using (LinkPacket packet = new LinkPacket(13))
            {
                sender.Post(target.Name, packet);
                Check.Throws<InvalidOperationException>(() => target.Pump(1000), "the receiver's exception");
                Check.Throws<ObjectDisposedException>(() => kept.ReadInt32(), "a received packet after its receiver");
                Check.Equal(13, copy.Command, "the copy outlives the receiver");
                packet.Command = 14;
                sender.Post(target.Name, packet);
                Check.Equal(1, target.Pump(1000), "the agent receives after a receiver's exception");
                Check.Equal(14, copy.Command, "the next message");
            }
            copy.Dispose();
        }

        // Dispose belongs to the opening thread and not to the agent's own
        // receiver; a request to an agent that does not pump times out.
        static void Closing()
        {
            LinkAgent agent = null;
            agent = LinkAgent.Open("kx_csharp_closing_", message =>
                Check.Throws(LinkResult.Busy, () => agent.Dispose(), "closing inside the own receiver"), Region);
            Check.Throws(LinkResult.WrongThread, () => RunOnThread(() => agent.Dispose()), "closing on another thread");
            Check.Throws(LinkResult.WrongThread, () => RunOnThread(() => agent.Pump(0)), "pumping on another thread");
            using (LinkAgent sender = LinkAgent.Open("kx_csharp_closer_", null, Region))
            using (LinkPacket packet = new LinkPacket(1))
            {
                sender.Post(agent.Name, packet);
                agent.Pump(1000);
                Check.Throws(LinkResult.TimedOut, () => RunOnThread(() => sender.Request(agent.Name, packet, packet, 300)),
                             "a request to an agent whose thread does not pump");
            }
            agent.Dispose();
            agent.Dispose();
            Check.Throws<ObjectDisposedException>(() => agent.Name.ToString(), "a closed agent");
        }

        // Runs the action on another thread and rethrows what it threw.
        static void RunOnThread(Action action)
        {
            Exception thrown = null;
            Thread thread = new Thread(() =>
            {
                try
                {
                    action();
                }
                catch (Exception e)
                {
                    thrown = e;
                }
            });
            thread.Start();
            thread.Join();
            if (thrown != null)
            {
                throw thrown;
            }
        }
    }
}
