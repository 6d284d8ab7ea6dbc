// A thousand rounds of posts and requests through both DLLs, each answered
// or received in a receiver, with a full garbage collection between rounds:
// nothing is lost, duplicated or reordered, and no receiver or packet is
// collected from under a DLL. Half the packets are left to the finalizer.
using System;
using System.Collections.Generic;
using KxAgent.Link;

namespace KxAgent.Tests
{
    internal static class StressTest
    {
        const int Rounds = 1000;
        const int GamePost = 1;
        const int GameRequest = 2;
        const int PlayerRequest = 3;
        const int Ack = 4;
        const string PlayerName = "kx_csharp_stress_player_";

        static int Main()
        {
            return Check.Run("a thousand posts and requests with garbage collections between them", Test);
        }

        static void Test()
        {
            Seen<int> imPosts = new Seen<int>();
            Seen<int> acks = new Seen<int>();
            LinkAgent im = null;
            Receiver answer = message => Answer(im, message, imPosts);
            using (PumpingAgent pumping = new PumpingAgent(r => im = LinkAgent.OpenRole(Role.Im, null, r), answer))
            using (LinkAgent player = LinkAgent.Open(PlayerName, message => acks.Add(message.Packet.ReadInt32())))
            using (GameAgent game = GameAgent.Connect("csharp_stress"))
            {
                answer = null;
                for (int round = 0; round < Rounds; ++round)
                {
                    Round(game, player, round);
                    GC.Collect();
                    GC.WaitForPendingFinalizers();
                }
                imPosts.WaitFor(seq => seq == Rounds - 1, "the last post from the game");
                DateTime end = DateTime.UtcNow.AddSeconds(20);
                while (acks.Count < Rounds && DateTime.UtcNow < end)
                {
                    player.Pump(50);
                }
            }
            InOrder(imPosts.Snapshot(), "the game's posts to the IM client");
            InOrder(acks.Snapshot(), "the IM client's posts to the player");
        }

        // The IM client's receiver: keeps the game's posts, answers both
        // kinds of request and posts an ack back to the player.
        static void Answer(LinkAgent im, Message message, Seen<int> posts)
        {
            int command = message.Packet.Command;
            int seq = message.Packet.ReadInt32();
            if (command == GamePost)
            {
                posts.Add(seq);
                return;
            }
            message.Reply.Command = command;
            if (command == GameRequest)
            {
                message.Reply.WriteInt32(seq * 2);
                message.Reply.WriteText("reply " + seq);
                return;
            }
            message.Reply.WriteInt64(seq);
            using (LinkPacket ack = new LinkPacket(Ack))
            {
                ack.WriteInt32(seq);
                im.Post(PlayerName, ack);
            }
        }

        static void Round(GameAgent game, LinkAgent player, int round)
        {
            bool dispose = round % 2 == 0;
            Packet post = new Packet(GamePost);
            post.WriteInt32(round);
            Check.That(game.TryPost(Peer.Im, post), "the game's post " + round);

            Packet request = new Packet(GameRequest);
            Packet reply = new Packet();
            request.WriteInt32(round);
            Check.That(game.TrySend(Peer.Im, request, reply), "the game's request " + round);
            Check.Equal(round * 2, reply.ReadInt32(), "the reply's int32 in round " + round);
            Check.Equal("reply " + round, reply.ReadString(), "the reply's text in round " + round);

            LinkPacket linkRequest = new LinkPacket(PlayerRequest);
            LinkPacket linkReply = new LinkPacket();
            linkRequest.WriteInt32(round);
            player.Request(KxLink.RoleName(Role.Im, null), linkRequest, linkReply, 20000);
            Check.Equal((long)round, linkReply.ReadInt64(), "the player's reply in round " + round);
            player.Pump(0);
            if (dispose)
            {
                post.Dispose();
                request.Dispose();
                reply.Dispose();
                linkRequest.Dispose();
                linkReply.Dispose();
            }
        }

        static void InOrder(List<int> seen, string what)
        {
            Check.Equal(Rounds, seen.Count, what + ": their number");
            for (int i = 0; i < seen.Count; ++i)
            {
                Check.Equal(i, seen[i], what + ": the one at " + i);
            }
        }
    }
}
