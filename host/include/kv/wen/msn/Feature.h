// Feature: a plain value pairing a shape with its own property map.
#pragma once

#include "kv/wen/HostExport.h"
#include "kv/wen/msn/Geometry.h"
#include "kv/wen/qel/Property.h"

namespace kv::wen::msn {

class KV_MSN_API Feature {
 public:
  Feature() = default;
  explicit Feature(Geometry shape) : shape_(std::move(shape)) {}

  Geometry& shape() { return shape_; }
  const Geometry& shape() const { return shape_; }
  qel::PropertyMap& properties() { return properties_; }
  const qel::PropertyMap& properties() const { return properties_; }

 private:
  Geometry shape_;
  qel::PropertyMap properties_;
};

}  // namespace kv::wen::msn
