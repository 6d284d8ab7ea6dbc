// A C# IM client on kxlink.dll and a game on kxagent.dll (agent_game, bound
// by ordinal as C games bind it): posts and requests both ways, the agent
// list, the shared store and a wake, with texts that are not ASCII where the
// DLLs carry bytes or UTF-16.
using System;
using KxAgent.Link;

namespace KxAgent.Tests
{
    internal sealed class Received
    {
        internal MessageKind Kind;
        internal int Command;
        internal string Sender;
        internal string Text;
    }

    internal static class ImClientTest
    {
        const string Suffix = "csharp_im";
        static readonly string GameName = "kx_vngame_" + Suffix + "_name_";

        static int Main()
        {
            return Check.Run("C# IM client beside a game on kxagent.dll", Test);
        }

        // Records every message; answers a request with its command + 1 and
        // "welcome " and its text.
        static Receiver Answering(Seen<Received> seen)
        {
            return message =>
            {
                Received received = new Received();
                received.Kind = message.Kind;
                received.Command = message.Packet.Command;
                received.Sender = message.SenderName;
                received.Text = message.Packet.NextKind == ValueKind.Text ? message.Packet.ReadText()
                                                                          : message.Packet.ReadWide();
                if (message.Reply != null)
                {
                    message.Reply.Command = received.Command + 1;
                    message.Reply.WriteText("welcome " + received.Text);
                }
                seen.Add(received);
            };
        }

        static void Test()
        {
            Seen<Received> seen = new Seen<Received>();
            using (PumpingAgent im = new PumpingAgent(r => LinkAgent.OpenRole(Role.Im, null, r), Answering(seen)))
            using (Child game = new Child("agent_game.exe", ""))
            {
                int gamePid = int.Parse(game.ReadLine().Substring("ready pid=".Length));
                ulong changes = im.Agent.GetChangeCount();
                Check.Equal("connect result=0", game.Ask("connect " + Hex.OfUtf8(Suffix)), "the game connects");
                Check.That(im.Agent.GetChangeCount() > changes, "the change count tells that the game joined");
                AgentList(im.Agent, gamePid);
                PostsFromTheGame(game, seen);
                RequestsFromTheGame(game, seen);
                PostsToTheGame(im.Agent, game);
                RequestsToTheGame(im.Agent, game);
                Store(im.Agent, game);
                Wake(seen);
                game.Send("exit");
                Check.Equal(0, game.Wait(), "the game's exit code");
            }
        }

        static void AgentList(LinkAgent im, int gamePid)
        {
            using (AgentList agents = im.ListAgents())
            {
                AgentEntry game = null;
                foreach (AgentEntry entry in agents)
                {
                    if (entry.Name == GameName)
                    {
                        game = entry;
                    }
                }
                Check.That(game != null, "the agent list holds " + GameName);
                Check.That(game.Alive, "the game is alive");
                Check.Equal((uint)gamePid, game.ProcessId, "the game's process id");
                Check.That(game.Executable.EndsWith("agent_game.exe", StringComparison.OrdinalIgnoreCase),
                           "the game's executable, " + game.Executable);
                Check.Equal(0L, game.Queued, "nothing waits for the game");
                Check.Throws<ArgumentOutOfRangeException>(() => agents[agents.Count].ToString(),
                                                          "an index past the list");
            }
        }

        static void PostsFromTheGame(Child game, Seen<Received> seen)
        {
            const string text = "héllo ✓ from the game";
            Check.Equal("value=1", game.Ask("post-im 100 " + Hex.OfUtf8(text)), "the game's post");
            Received post = seen.WaitFor(r => r.Command == 100, "the game's post");
            Check.Equal(MessageKind.Post, post.Kind, "a post");
            Check.Equal(GameName, post.Sender, "the post's sender");
            Check.Equal(text, post.Text, "the post's narrow text, byte for byte");
        }

        static void RequestsFromTheGame(Child game, Seen<Received> seen)
        {
            string answer = game.Ask("ask-im 300 " + Hex.OfUtf8("ping ✓"));
            Check.Equal("value=1 command=301 text=" + Hex.OfUtf8("welcome ping ✓"), answer,
                        "the IM client's reply as the game read it");
            Check.Equal(MessageKind.Request, seen.WaitFor(r => r.Command == 300, "the request").Kind, "a request");
        }

        static void PostsToTheGame(LinkAgent im, Child game)
        {
            const string text = "to the game ✓";
            using (LinkPacket post = new LinkPacket(200))
            {
                post.WriteText(text);
                im.Post(GameName, post);
            }
            Check.Equal("ok", game.Ask("pump"), "the game pumps");
            Check.Equal("message command=200 text=" + Hex.OfUtf8(text), game.Ask("pop"), "the post in the game's inbox");
            Check.Throws(LinkResult.NoSuchAgent, () => { using (LinkPacket p = new LinkPacket(1)) im.Post("kx_nobody_", p); },
                         "a post to no agent");
        }

        // kxagent.dll answers a request with an empty reply and keeps it in
        // the inbox; the game dispatches while the request waits.
        static void RequestsToTheGame(LinkAgent im, Child game)
        {
            game.Send("pump-for 1500");
            using (LinkPacket request = new LinkPacket(400))
            using (LinkPacket reply = new LinkPacket(1))
            {
                request.WriteText("question");
                reply.WriteInt32(5);
                im.Request(GameName, request, reply, 10000);
                Check.Equal(LinkPacket.InvalidCommand, reply.Command, "the game's empty reply");
                Check.Equal<ValueKind?>(null, reply.NextKind, "the empty reply has no value");
            }
            Check.Equal("ok", game.ReadLine(), "the game pumped");
            Check.Equal("message command=400 text=" + Hex.OfUtf8("question"), game.Ask("pop"),
                        "the request in the game's inbox");
        }

        static void Store(LinkAgent im, Child game)
        {
            LinkStore store = im.Store;
            Check.Equal("ok", game.Ask("set-int32 score 1234"), "the game stores an int32");
            Check.Equal(1234, store.GetInt32("score"), "the game's int32");
            Check.Equal("ok", game.Ask("set-string player " + Hex.OfUtf8("Jürgen ✓")), "the game stores a text");
            Check.Equal("Jürgen ✓", store.GetText("player"), "the game's narrow text");
            Check.Equal("ok", game.Ask("set-wide title " + Hex.OfUtf8("a wide title")), "the game stores a wide text");
            Check.Equal("a wide title", store.GetWide("title"), "the game's wide text");
            Check.Equal<ValueKind?>(ValueKind.Wide, store.Kind("title"), "the wide text's kind");

            store.SetInt64("big", -5000000000L);
            Check.Equal("value=-5000000000", game.Ask("get-int64 big"), "the IM client's int64 in the game");
            store.SetText("greeting", "grüß ✓");
            Check.Equal("value=" + Hex.OfUtf8("grüß ✓"), game.Ask("get-string greeting"), "the IM client's text in the game");
            store.SetWide("motd", "wide motd");
            Check.Equal("value=" + Hex.OfUtf8("wide motd"), game.Ask("get-wide motd"), "the IM client's wide text in the game");

            using (KeyList keys = store.ListKeys("g"))
            {
                Check.Equal("greeting", string.Join(",", keys), "the keys that begin with g");
            }
            int absent;
            Check.That(!store.TryGetInt32("absent", out absent), "no value for an absent key");
            Check.Throws(LinkResult.NotFound, () => store.GetInt32("absent"), "an absent key");
            Check.Throws(LinkResult.WrongKind, () => store.GetInt32("player"), "a text read as an int32");
            Check.That(store.Remove("score"), "the IM client removes the game's value");
            Check.Equal("value=0", game.Ask("exists score"), "the game no longer finds it");
        }

        // A second open under the IM client's name fails and wakes the first.
        static void Wake(Seen<Received> seen)
        {
            LinkAgent second;
            Check.That(!LinkAgent.TryOpenRole(Role.Im, null, null, out second), "the IM client's name is held");
            Received wake = seen.WaitFor(r => r.Kind == MessageKind.Wake, "the wake");
            Check.Equal("", wake.Sender, "a wake names no sender");
            Check.Equal("", wake.Text, "a wake's empty wide text");
        }
    }
}
