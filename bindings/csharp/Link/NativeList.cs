using System;
using KxAgent.Native;

namespace KxAgent.Link
{
    // What the agent list and the key list share of kxlink.dll's lists.
    internal sealed class NativeList
    {
        internal readonly LinkListHandle Handle;

        internal NativeList(LinkListHandle handle)
        {
            Handle = handle;
        }

        internal int Count
        {
            get
            {
                UIntPtr count;
                Results.Check(LinkImports.KxLinkListCount(Handle, out count), "KxLinkListCount");
                return checked((int)count.ToUInt64());
            }
        }

        internal UIntPtr Index(int index)
        {
            if (index < 0 || index >= Count)
            {
                throw new ArgumentOutOfRangeException("index");
            }
            return (UIntPtr)(uint)index;
        }

        internal string Name(int index)
        {
            UIntPtr at = Index(index);
            return Results.Utf8((byte[] buffer, UIntPtr size, out UIntPtr needed) =>
                                    LinkImports.KxLinkListName(Handle, at, buffer, size, out needed),
                                "KxLinkListName");
        }

        internal long Queued(int index)
        {
            UIntPtr count;
            Results.Check(LinkImports.KxLinkListQueued(Handle, Index(index), out count), "KxLinkListQueued");
            return (long)count.ToUInt64();
        }
    }
}
