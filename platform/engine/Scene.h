#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: the root objects built for it.
class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    void AddRoot(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> TakeRoot(GameObject* root);
    int IndexOf(const GameObject* root) const;
    void MoveRoot(const GameObject* root, int index);

  private:
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Builds the objects of a scene when it is loaded.
using SceneBuilder = std::function<void()>;

// Progress of an asynchronous scene load; done at the end of the frame that completes it.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
    bool allowSceneActivation = true;
};

}  // namespace engine
