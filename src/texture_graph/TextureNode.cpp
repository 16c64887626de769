#include "texture_graph/TextureNode.h"

namespace Kelmora::Services {

void TextureNode::Walk(int depth, const std::function<bool(int, const TextureNode&)>& visit) const {
    // An explicit stack keeps a long chain of nodes off the call stack.
    struct Pending {
        int Depth;
        const TextureNode* Node;
        TextureNodePtr Keep;  // holds the node alive while it waits
    };
    std::vector<Pending> stack{{depth, this, nullptr}};
    while (!stack.empty()) {
        Pending item = std::move(stack.back());
        stack.pop_back();
        if (!visit(item.Depth, *item.Node)) return;
        std::vector<TextureNodePtr> children = item.Node->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it) stack.push_back({item.Depth + 1, it->get(), *it});
    }
}

std::vector<std::pair<int, const TextureNode*>> TextureNode::Walk(int depth) const {
    std::vector<std::pair<int, const TextureNode*>> listing;
    Walk(depth, [&](int d, const TextureNode& node) {
        listing.emplace_back(d, &node);
        return true;
    });
    return listing;
}

}  // namespace Kelmora::Services
