// kxbench_csharp [round seconds] [rounds]: the C# binding's rows of
// ./kx bench. Requests and posts through LinkAgent (kxlink.dll) and
// GameAgent (kxagent.dll), timed here with the binding's own calls in the
// rounds that kxbench_bindings.dll runs with the floor and the same calls
// made from C. Each packet is made once, as a program that sends the same
// kind of message again and again keeps it; what is timed is the call.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Text;
using KxAgent.Link;

namespace KxAgent.Bench
{
    internal static class BenchImports
    {
        const string Dll = "kxbench_bindings.dll";
        const CallingConvention Convention = CallingConvention.Winapi;

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxBenchOpen(byte[] binding, double limit, double roundSeconds, int rounds);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxBenchAddCase(byte[] name, int call, uint bytes);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxBenchOperations(int index);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxBenchNext(out double seconds);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxBenchRecord(double nanosPerOperation);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxBenchAwaitBatchEnd();

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxBenchReport();

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void KxBenchClose();
    }

    // One repeatable piece of work and the operations it makes.
    internal sealed class Step
    {
        internal Action Once;
        internal int Operations;
    }

    internal static class BindingBench
    {
        // What the benchmark's peer answers on (bench/win/bench_names.h).
        const string Region = "kxbench_region";
        const string PeerAgent = "kxbench_peer";
        const int PayloadCommand = 1;
        const int BatchEndCommand = 2;
        // The calls of kxbench_bindings.h.
        const int GameRequest = 0, GamePost = 1, LinkRequest = 2, LinkPost = 3;
        const int RequestTimeoutMilliseconds = 30000;
        // At most this many times the floor, for requests and posts up to 64 KiB.
        const double Limit = 1.10;
        static readonly int[] Sizes = { 0, 4 << 10, 64 << 10 };

        static int Main(string[] args)
        {
            double seconds = args.Length > 0 ? double.Parse(args[0], CultureInfo.InvariantCulture) : 0.3;
            int rounds = args.Length > 1 ? int.Parse(args[1], CultureInfo.InvariantCulture) : 9;
            try
            {
                Check(BenchImports.KxBenchOpen(Ascii("C#"), Limit, seconds, rounds), "KxBenchOpen");
                using (GameAgent game = GameAgent.Connect("kxbench"))
                using (LinkAgent link = LinkAgent.Open("kxbench_csharp", null, Region))
                {
                    var steps = new Dictionary<int, Step>();
                    foreach (int bytes in Sizes)
                    {
                        AddLinkCases(steps, link, bytes);
                        AddGameCases(steps, game, bytes);
                    }
                    Run(steps);
                    Check(BenchImports.KxBenchReport(), "KxBenchReport");
                }
                return 0;
            }
            catch (Exception failure)
            {
                Console.Error.WriteLine("kxbench_csharp: " + failure.Message);
                return 1;
            }
            finally
            {
                BenchImports.KxBenchClose();
            }
        }

        static void AddLinkCases(Dictionary<int, Step> steps, LinkAgent link, int bytes)
        {
            LinkPacket request = LinkPayload(bytes, PayloadCommand);
            LinkPacket reply = new LinkPacket();
            Add(steps, "C# LinkAgent.Request", LinkRequest, bytes,
                () => link.Request(PeerAgent, request, reply, RequestTimeoutMilliseconds));
            LinkPacket payload = LinkPayload(bytes, PayloadCommand);
            LinkPacket last = LinkPayload(bytes, BatchEndCommand);
            AddBatch(steps, "C# LinkAgent.Post", LinkPost, bytes,
                     isLast => link.Post(PeerAgent, isLast ? last : payload));
        }

        static void AddGameCases(Dictionary<int, Step> steps, GameAgent game, int bytes)
        {
            Packet request = GamePayload(bytes, PayloadCommand);
            Packet reply = new Packet();
            Add(steps, "C# GameAgent.TrySend", GameRequest, bytes,
                () => Expect(game.TrySend(Peer.Im, request, reply), "GameAgent.TrySend"));
            Packet payload = GamePayload(bytes, PayloadCommand);
            Packet last = GamePayload(bytes, BatchEndCommand);
            AddBatch(steps, "C# GameAgent.TryPost", GamePost, bytes,
                     isLast => Expect(game.TryPost(Peer.Im, isLast ? last : payload), "GameAgent.TryPost"));
        }

        static int Add(Dictionary<int, Step> steps, string name, int call, int bytes, Action once)
        {
            int index = Check(BenchImports.KxBenchAddCase(Ascii(name), call, (uint)bytes), "KxBenchAddCase");
            steps[index] = new Step { Once = once, Operations = 1 };
            return index;
        }

        // A step of a batch of posts, the last with the batch's end command,
        // that ends once the peer has taken them.
        static void AddBatch(Dictionary<int, Step> steps, string name, int call, int bytes, Action<bool> post)
        {
            int index = Add(steps, name, call, bytes, null);
            int batch = Check(BenchImports.KxBenchOperations(index), "KxBenchOperations");
            steps[index] = new Step
            {
                Operations = batch,
                Once = () =>
                {
                    for (int i = 0; i < batch; ++i)
                    {
                        post(i == batch - 1);
                    }
                    Check(BenchImports.KxBenchAwaitBatchEnd(), "KxBenchAwaitBatchEnd");
                },
            };
        }

        static void Run(Dictionary<int, Step> steps)
        {
            double seconds;
            int index;
            while ((index = BenchImports.KxBenchNext(out seconds)) >= 0)
            {
                Check(BenchImports.KxBenchRecord(Time(steps[index], seconds)), "KxBenchRecord");
            }
            if (index != -1)
            {
                throw new InvalidOperationException("KxBenchNext failed");
            }
        }

        // Repeats the step until `seconds` have passed; nanoseconds per operation.
        static double Time(Step step, double seconds)
        {
            long limit = (long)(seconds * Stopwatch.Frequency);
            long steps = 0;
            Stopwatch watch = Stopwatch.StartNew();
            do
            {
                step.Once();
                ++steps;
            } while (watch.ElapsedTicks < limit);
            return watch.ElapsedTicks * 1e9 / Stopwatch.Frequency / (steps * step.Operations);
        }

        static LinkPacket LinkPayload(int bytes, int command)
        {
            LinkPacket packet = new LinkPacket(command);
            if (bytes > 0)
            {
                packet.WriteText(Filled(bytes));
            }
            return packet;
        }

        static Packet GamePayload(int bytes, int command)
        {
            Packet packet = new Packet(command);
            if (bytes > 0)
            {
                packet.WriteString(Filled(bytes));
            }
            return packet;
        }

        // As the C calls send: one narrow text of 'x'.
        static byte[] Filled(int bytes)
        {
            byte[] text = new byte[bytes];
            for (int i = 0; i < bytes; ++i)
            {
                text[i] = (byte)'x';
            }
            return text;
        }

        static byte[] Ascii(string text)
        {
            return Encoding.ASCII.GetBytes(text + "\0");
        }

        static void Expect(bool succeeded, string call)
        {
            if (!succeeded)
            {
                throw new InvalidOperationException(call + " failed");
            }
        }

        static int Check(int result, string call)
        {
            if (result < 0)
            {
                throw new InvalidOperationException(call + " failed");
            }
            return result;
        }
    }
}
